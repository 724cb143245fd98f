// Batches of changes against a real server: deletions with the checks and the trash of a single
// deletion, moves that lose nothing and never overwrite, comparisons by digest, and a server that
// was not asked for the feature refusing the batch.

#include "platform/file_system.h"
#include "protocol/batch_changes.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/session.h"
#include "server_fixture.h"
#include "tests/support/batch_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::storage::test {
namespace {

using protocol::batch::FileResult;
using Kind = protocol::FileChangeRequest::Kind;
using quillet::test::Digest;

class BatchChangesTest : public ServerFixture {
protected:
    std::unique_ptr<protocol::ServerConnection> Fast(const std::string& user = "anna", const std::string& password = "secret") {
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, user, password));
        EXPECT_TRUE(protocol::BatchChangesInForce(*c));
        return c;
    }
    std::string OnServer(const std::string& relative) const { return ServerRoot() + "/" + relative; }
    // The bytes of every file in the project's trash.
    std::multiset<std::string> Trash() const {
        std::multiset<std::string> kept;
        const std::filesystem::path trash = data / ("trash/" + kProject);
        if (std::filesystem::exists(trash))
            for (const auto& e : std::filesystem::recursive_directory_iterator(trash))
                if (e.is_regular_file()) kept.insert(ReadFile(e.path().string()));
        return kept;
    }
    std::uint64_t Generation(protocol::ServerConnection& c) {
        EXPECT_TRUE(protocol::GetExternalIP(c));
        return c.session.peerAnswer && c.session.peerAnswer->generation ? c.session.peerAnswer->generation->counter : 0;
    }
};

TEST_F(BatchChangesTest, DeletionsGoToTheTrashAndARefusedOneLeavesTheRestDone) {
    StartServer();
    for (const char* f : {"a.txt", "Deep/b.txt", "Archive/kept.txt", "c.txt"}) WriteFile(OnServer(f), std::string("bytes of ") + f);
    auto c = Fast("bob", "bobpw");
    const std::vector<protocol::FileChangeRequest> requests = {
        {Kind::Delete, "RootFolder", "a.txt", {}, {}, {}},
        {Kind::Delete, "Deep", "b.txt", {}, {}, {}},
        {Kind::Delete, "Archive", "kept.txt", {}, {}, {}},  // bob may not write there
        {Kind::Delete, "RootFolder", "gone.txt", {}, {}, {}},  // already gone: done, as a single deletion
        {Kind::Delete, "RootFolder", "c.txt", {}, {}, {}},
    };
    EXPECT_EQ(protocol::ChangeBatch(*c, requests),
              (std::vector<FileResult>{FileResult::Stored, FileResult::Stored, FileResult::NoWriteAccess,
                                       FileResult::Stored, FileResult::Stored}));
    EXPECT_FALSE(platform::Exists(OnServer("a.txt")));
    EXPECT_FALSE(platform::Exists(OnServer("Deep")));  // emptied folders go with their last file
    EXPECT_FALSE(platform::Exists(OnServer("c.txt")));
    EXPECT_EQ(ReadFile(OnServer("Archive/kept.txt")), "bytes of Archive/kept.txt");
    EXPECT_EQ(Trash(), (std::multiset<std::string>{"bytes of a.txt", "bytes of Deep/b.txt", "bytes of c.txt"}));
    // One step of the generation for each file deleted, as single deletions count; the session goes on.
    EXPECT_EQ(Generation(*c), 3u);
}

TEST_F(BatchChangesTest, MovesLoseNothingAndNeverOverwrite) {
    StartServer();
    const std::string bytes = "the moved file";
    WriteFile(OnServer("old.txt"), bytes);
    WriteFile(OnServer("Folder/one.txt"), "one");
    WriteFile(OnServer("taken.txt"), "another file");
    WriteFile(OnServer("edited.txt"), "not what the client knows");
    WriteFile(OnServer("Archive/locked.txt"), "locked");
    const std::string time = std::to_string(platform::StatusOf(OnServer("old.txt"))->modifiedUnixNanos);
    auto c = Fast("bob", "bobpw");
    const std::vector<protocol::FileChangeRequest> requests = {
        {Kind::Move, "RootFolder", "old.txt", "New\\Place", "new.txt", Digest(bytes)},
        {Kind::Move, "Folder", "one.txt", "RootFolder", "taken.txt", Digest("one")},
        {Kind::Move, "RootFolder", "edited.txt", "RootFolder", "renamed.txt", Digest("what the client knows")},
        {Kind::Move, "Archive", "locked.txt", "RootFolder", "free.txt", Digest("locked")},
        {Kind::Move, "RootFolder", "free.txt", "Archive", "in.txt", Digest("locked")},
        {Kind::Move, "RootFolder", "missing.txt", "RootFolder", "any.txt", Digest("x")},
        {Kind::Compare, "Folder", "one.txt", {}, {}, Digest("one")},
        {Kind::Compare, "RootFolder", "taken.txt", {}, {}, Digest("one")},
    };
    EXPECT_EQ(protocol::ChangeBatch(*c, requests),
              (std::vector<FileResult>{FileResult::Stored, FileResult::Exists, FileResult::Differs,
                                       FileResult::NoWriteAccess, FileResult::NoWriteAccess, FileResult::NotFound,
                                       FileResult::Stored, FileResult::Differs}));
    EXPECT_FALSE(platform::Exists(OnServer("old.txt")));
    EXPECT_EQ(ReadFile(OnServer("New/Place/new.txt")), bytes);
    EXPECT_EQ(std::to_string(platform::StatusOf(OnServer("New/Place/new.txt"))->modifiedUnixNanos), time);
    EXPECT_EQ(ReadFile(OnServer("Folder/one.txt")), "one");
    EXPECT_EQ(ReadFile(OnServer("taken.txt")), "another file");
    EXPECT_EQ(ReadFile(OnServer("edited.txt")), "not what the client knows");
    EXPECT_EQ(ReadFile(OnServer("Archive/locked.txt")), "locked");
    EXPECT_TRUE(Trash().empty());  // nothing is lost by a move
    EXPECT_EQ(Generation(*c), 1u);
}

TEST_F(BatchChangesTest, AServerThatWasNotAskedForTheFeatureRefusesABatch) {
    StartServer();
    auto c = Client();
    c->session.announceFeatures = protocol::feature::kAllKnown & ~protocol::feature::kBatchChanges;
    ASSERT_TRUE(Open(*c, "anna", "secret"));
    EXPECT_FALSE(protocol::BatchChangesInForce(*c));
    WriteFile(OnServer("a.txt"), "stays");
    const protocol::batch::Nonce nonce{1};
    EXPECT_FALSE(protocol::RequestBatch(*c, protocol::command::kBatchChanges, nonce));
    EXPECT_EQ(ReadFile(OnServer("a.txt")), "stays");
}

}  // namespace
}  // namespace quillet::storage::test
