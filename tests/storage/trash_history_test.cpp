// The look into the trash against a real server: versions and deleted files of the session's own
// project only, their bytes as they lie there, and every path that would lead out refused.

#include "protocol/batch_start.h"
#include "protocol/peer_features.h"
#include "protocol/server_trash.h"
#include "server_fixture.h"
#include "shared/md5.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

namespace trash = protocol::trash;
namespace batch = protocol::batch;

class TrashHistoryTest : public ServerFixture {
protected:
    ServerConfig TwoProjects() {
        ServerConfig c = BaseConfig();
        c.projects.push_back({"Shop", {{"carl", HashPassword("carlpw", site), {}}}});
        return c;
    }
    std::unique_ptr<protocol::ServerConnection> Fast(const std::string& user = "anna",
                                                     const std::string& password = "secret",
                                                     const std::string& project = kProject) {
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, user, password, nullptr, project));
        return c;
    }
    void Trashed(const std::string& project, const std::string& stored, const std::string& content) {
        WriteFile(data / ("trash/" + project + "/" + stored), content);
    }
    std::string Fetched(protocol::ServerTrash& look, const std::string& stored, protocol::ServerTrash::Fetched expected) {
        const std::string target = base / "fetched";
        std::filesystem::remove(target);
        EXPECT_EQ(look.Fetch({stored, 1 << 20, target}), expected) << stored;
        return std::filesystem::exists(target) ? ReadFile(target) : std::string();
    }
};

std::vector<std::string> StoredOf(const protocol::ServerTrash::Listing& listing) {
    std::vector<std::string> stored;
    for (const trash::Entry& e : listing.entries) stored.push_back(e.stored);
    return stored;
}

TEST_F(TrashHistoryTest, VersionsAndDeletedFilesOfTheOwnProjectAreListedAndFetched) {
    StartServer(TwoProjects());
    Trashed(kProject, "2027-01-02/docs/plan.txt", "first");
    Trashed(kProject, "2027-01-03/docs/plan.txt", "second");
    Trashed(kProject, "2027-01-03/docs/plan.txt.101112", "third");
    Trashed(kProject, "2027-01-03/docs/gone.txt", "deleted for good");
    Trashed("Shop", "2027-01-03/docs/plan.txt", "the shop's own");
    WriteFile(ServerRoot() + "/docs/plan.txt", "current");
    // The versions' own times: the newest is the one trashed last.
    int second = 0;
    for (const char* stored : {"2027-01-02/docs/plan.txt", "2027-01-03/docs/plan.txt", "2027-01-03/docs/plan.txt.101112"})
        std::filesystem::last_write_time(data / ("trash/Office/" + std::string(stored)),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - ++second));

    auto c = Fast();
    ASSERT_TRUE(protocol::ServerTrash::Offered(*c));
    protocol::ServerTrash look;
    ASSERT_TRUE(look.Open(*c));
    const auto versions = look.List({trash::AskKind::Versions, "docs/plan.txt"});
    ASSERT_TRUE(versions);
    EXPECT_EQ(StoredOf(*versions), (std::vector<std::string>{"2027-01-03/docs/plan.txt.101112",
                                                            "2027-01-03/docs/plan.txt", "2027-01-02/docs/plan.txt"}));
    EXPECT_EQ(versions->entries[0].digest, CMD5().HashBytes("third", 5));
    EXPECT_EQ(versions->entries[0].trashedSecond, 10 * 3600 + 11 * 60 + 12);
    EXPECT_EQ(versions->entries[0].size, 5);

    const auto deleted = look.List({trash::AskKind::Deleted, ""});
    ASSERT_TRUE(deleted);
    EXPECT_EQ(StoredOf(*deleted), (std::vector<std::string>{"2027-01-03/docs/gone.txt"}));
    const auto below = look.List({trash::AskKind::Below, "docs"});
    ASSERT_TRUE(below);
    EXPECT_EQ(StoredOf(*below), (std::vector<std::string>{"2027-01-03/docs/gone.txt", "2027-01-03/docs/plan.txt.101112"}));
    EXPECT_EQ(below->entries[1].versions, 3u);
    const auto deletedInOther = look.List({trash::AskKind::Deleted, "elsewhere"});
    ASSERT_TRUE(deletedInOther);
    EXPECT_TRUE(deletedInOther->entries.empty());

    EXPECT_EQ(Fetched(look, "2027-01-02/docs/plan.txt", protocol::ServerTrash::Fetched::Whole), "first");
    EXPECT_EQ(Fetched(look, "2027-01-03/docs/nothing.txt", protocol::ServerTrash::Fetched::NotFound), "");
    EXPECT_TRUE(look.Close());
    // Nothing was changed by looking.
    EXPECT_EQ(ReadFile(data / "trash/Office/2027-01-02/docs/plan.txt"), "first");
}

TEST_F(TrashHistoryTest, AnotherProjectsTrashCannotBeReached) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#endif
    StartServer(TwoProjects());
    Trashed("Shop", "2027-01-03/secret.txt", "the shop's own");
    Trashed(kProject, "2027-01-03/mine.txt", "mine");
    std::filesystem::create_directories(data / "trash/Office/2027-01-04");
    std::filesystem::create_symlink(data / "trash/Shop/2027-01-03", data / "trash/Office/2027-01-04/link");

    // A user who does not belong to the project does not even get a session.
    auto outsider = Client();
    outsider->session.announceFeatures = protocol::feature::kAllKnown;
    EXPECT_FALSE(Open(*outsider, "anna", "secret", nullptr, "Shop"));

    // Through a link in the trash: as if it were not there.
    auto c = Fast();
    protocol::ServerTrash look;
    ASSERT_TRUE(look.Open(*c));
    EXPECT_EQ(Fetched(look, "2027-01-04/link/secret.txt", protocol::ServerTrash::Fetched::NotFound), "");
    const auto listing = look.List({trash::AskKind::Deleted, ""});
    ASSERT_TRUE(listing);
    EXPECT_EQ(StoredOf(*listing), (std::vector<std::string>{"2027-01-03/mine.txt"}));
    EXPECT_TRUE(look.Close());

    // Paths that climb out, sent as no client of ours would: the connection is closed on them.
    struct Case {
        batch::Type type;
        std::string text;
    } cases[] = {
        {batch::Type::TrashFetch, "2027-01-03/../../Shop/2027-01-03/secret.txt"},
        {batch::Type::TrashFetch, "/etc/passwd"},
        {batch::Type::TrashAsk, "../Shop/secret.txt"},
        {batch::Type::TrashAsk, "docs\\..\\x"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        auto raw = Fast();
        batch::Nonce nonce{};
        ASSERT_TRUE(protocol::StartBatch(*raw, protocol::command::kTrashHistory, nonce));
        protocol::SocketBatchLink link(*raw->session.socket);
        batch::BatchChannel channel(link, raw->session.cipher, nonce, batch::Direction::ClientToServer);
        std::vector<std::uint8_t> body;
        if (k.type == batch::Type::TrashAsk) body.push_back(0);
        body.push_back(static_cast<std::uint8_t>(k.text.size() >> 8));
        body.push_back(static_cast<std::uint8_t>(k.text.size()));
        body.insert(body.end(), k.text.begin(), k.text.end());
        if (k.type == batch::Type::TrashFetch) body.insert(body.end(), {0, 0, 0, 0, 0, 1, 0, 0});
        ASSERT_TRUE(channel.Send(k.type, body));
        batch::Frame frame;
        EXPECT_EQ(channel.Next(frame, 5000), batch::Arrival::Broken);
    }
}

TEST_F(TrashHistoryTest, APlainClientIsNotOfferedTheLook) {
    StartServer();
    Trashed(kProject, "2027-01-03/mine.txt", "mine");
    auto plain = LoggedIn();
    EXPECT_FALSE(protocol::ServerTrash::Offered(*plain));
    protocol::ServerTrash look;
    EXPECT_FALSE(look.Open(*plain));
    // Without its bit the server refuses the request.
    auto c = Client();
    c->session.announceFeatures = protocol::feature::kAllKnown & ~protocol::feature::kTrashHistory;
    ASSERT_TRUE(Open(*c, "anna", "secret"));
    EXPECT_FALSE(protocol::ServerTrash::Offered(*c));
    batch::Nonce nonce{};
    EXPECT_FALSE(protocol::StartBatch(*c, protocol::command::kTrashHistory, nonce));
}

}  // namespace
}  // namespace quillet::storage::test
