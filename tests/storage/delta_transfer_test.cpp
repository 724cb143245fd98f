// Delta transfers against a real server: a large file changed at its start, in its middle, at its
// end, grown or shrunk is rebuilt byte for byte from the server's copy and the blocks that differ;
// the replaced version goes to the trash; a file that changed while it was sent, or a rebuilt
// file whose digest fails, leaves the server's copy as it was.

#include "platform/file_system.h"
#include "protocol/batch_transfer.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_transfer.h"
#include "server_fixture.h"
#include "tests/support/batch_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace quillet::storage::test {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;
constexpr std::size_t kBlock = batch::kDeltaBlockSize;
constexpr std::size_t kLarge = 8 * 1024 * 1024 + 5000;  // not a whole number of blocks

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::string s(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = random();
        std::memcpy(s.data() + i, &v, 8);
    }
    for (std::size_t i = size - size % 8; i < size; ++i) s[i] = static_cast<char>(random());
    return s;
}

class DeltaTransferTest : public ServerFixture {
protected:
    void SetUp() override { StartServer(); }
    std::unique_ptr<protocol::ServerConnection> Fast() {
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, "anna", "secret"));
        EXPECT_TRUE(protocol::DeltaTransferInForce(*c));
        return c;
    }
    std::string OnServer() const { return ServerRoot() + "/large.bin"; }
    std::string OnClient() const { return clientRoot.Path() + "/large.bin"; }
    protocol::BatchPutItem Item(std::int64_t size) const {
        return {"RootFolder", "large.bin", kWindowsTime, size, {}};
    }
    bool InTrash(const std::string& bytes) const {
        std::error_code error;
        for (const auto& e : std::filesystem::recursive_directory_iterator(data / ("trash/" + kProject), error))
            if (e.is_regular_file() && ReadFile(e.path().string()) == bytes) return true;
        return false;
    }
    // The literal bytes the client's line names for the stored file.
    bool SentLiteral(std::size_t bytes, std::size_t of) {
        return sink.Logged("(" + std::to_string(bytes) + " of " + std::to_string(of) + " bytes)");
    }
};

struct Change {
    const char* name;
    std::size_t at;     // where bytes are overwritten
    std::size_t count;  // how many
    std::size_t literalBlocks;
};

TEST_F(DeltaTransferTest, AFileChangedInPlaceIsRebuiltFromTheBlocksThatDiffer) {
    const std::string old = Noise(kLarge, 1);
    const Change changes[] = {
        {"at the start", 0, 100, 1},
        {"in the middle", 3 * kBlock + 10, kBlock, 2},  // spans two blocks
        {"at the end", kLarge - 10, 10, 1},
        {"nothing", 0, 0, 0},
    };
    for (const Change& k : changes) {
        SCOPED_TRACE(k.name);
        WriteFile(OnServer(), old);
        std::string changed = old;
        for (std::size_t i = 0; i < k.count; ++i) changed[k.at + i] = static_cast<char>(~changed[k.at + i]);
        WriteFile(OnClient(), changed);
        auto c = Fast();
        ASSERT_EQ(protocol::PutDelta(*c, Item(static_cast<std::int64_t>(changed.size()))), FileResult::Stored);
        EXPECT_EQ(ReadFile(OnServer()), changed);
        EXPECT_EQ(platform::StatusOf(OnServer())->modifiedUnixNanos, 1700000000LL * 1000000000LL);
        const std::size_t lastBlock = kLarge % kBlock;
        const std::size_t literal = k.at + k.count > kLarge - lastBlock ? lastBlock + (k.literalBlocks - 1) * kBlock
                                                                        : k.literalBlocks * kBlock;
        EXPECT_TRUE(SentLiteral(literal, changed.size())) << ::testing::PrintToString(sink.Logs());
        EXPECT_TRUE(InTrash(old));
        EXPECT_TRUE(TempFilesLeft().empty());
        // The session goes on.
        EXPECT_TRUE(protocol::GetExternalIP(*c));
    }
}

TEST_F(DeltaTransferTest, AFileThatGrewOrShrankIsRebuiltToo) {
    const std::string old = Noise(kLarge, 2);
    const std::string grown = old + Noise(3 * kBlock + 7, 3);
    const std::string shrunk = old.substr(0, kLarge - 2 * kBlock - 1);
    for (const std::string* now : {&grown, &shrunk}) {
        WriteFile(OnServer(), old);
        WriteFile(OnClient(), *now);
        auto c = Fast();
        ASSERT_EQ(protocol::PutDelta(*c, Item(static_cast<std::int64_t>(now->size()))), FileResult::Stored);
        EXPECT_EQ(ReadFile(OnServer()), *now);
    }
}

// Inserted bytes shift every block after them: with fixed blocks those go as literals, and the
// result is still the file.
TEST_F(DeltaTransferTest, BytesInsertedAtTheStartStillGiveTheFile) {
    const std::string old = Noise(kLarge, 4);
    const std::string now = "inserted" + old;
    WriteFile(OnServer(), old);
    WriteFile(OnClient(), now);
    auto c = Fast();
    ASSERT_EQ(protocol::PutDelta(*c, Item(static_cast<std::int64_t>(now.size()))), FileResult::Stored);
    EXPECT_EQ(ReadFile(OnServer()), now);
}

TEST_F(DeltaTransferTest, AFileThatChangedWhileBeingSentLeavesTheServersCopy) {
    const std::string old = Noise(kLarge, 5);
    WriteFile(OnServer(), old);
    std::string changed = old;
    changed[kLarge / 2] ^= 1;
    WriteFile(OnClient(), changed);
    auto c = Fast();
    protocol::BatchPutItem item = Item(static_cast<std::int64_t>(changed.size()));
    // Written to once it has been read: what was read is no longer the file.
    item.unchanged = [this] {
        WriteFile(OnClient(), "now something else");
        return false;
    };
    EXPECT_EQ(protocol::PutDelta(*c, item), FileResult::Dropped);
    EXPECT_EQ(ReadFile(OnServer()), old);
    EXPECT_TRUE(TempFilesLeft().empty());
    // A file that grew since the scan is not sent as the scanned size either.
    WriteFile(OnClient(), changed + "more");
    EXPECT_EQ(protocol::PutDelta(*c, Item(static_cast<std::int64_t>(changed.size()))), FileResult::Dropped);
    EXPECT_EQ(ReadFile(OnServer()), old);
}

// Where the server holds no copy to rebuild from, the answer says so and the session goes on, so
// the file can go whole.
TEST_F(DeltaTransferTest, WithoutACopyOnTheServerTheFileGoesWhole) {
    const std::string now = Noise(kLarge, 6);
    WriteFile(OnClient(), now);
    auto c = Fast();
    EXPECT_EQ(protocol::PutDelta(*c, Item(static_cast<std::int64_t>(now.size()))), FileResult::NotFound);
    EXPECT_FALSE(platform::Exists(OnServer()));
    const protocol::BatchPutItem items[] = {Item(static_cast<std::int64_t>(now.size()))};
    EXPECT_EQ(protocol::PutBatch(*c, items), std::vector<FileResult>{FileResult::Stored});
    EXPECT_EQ(ReadFile(OnServer()), now);
}

TEST_F(DeltaTransferTest, TheWriteRulesHold) {
    const std::string old = Noise(kLarge, 7);
    WriteFile(ServerRoot() + "/Archive/large.bin", old);
    WriteFile(clientRoot.Path() + "/Archive/large.bin", old + "x");
    auto c = Client();
    c->session.announceFeatures = protocol::feature::kAllKnown;
    ASSERT_TRUE(Open(*c, "bob", "bobpw"));
    EXPECT_EQ(protocol::PutDelta(*c, {"Archive", "large.bin", kWindowsTime, static_cast<std::int64_t>(kLarge + 1), {}}),
              FileResult::NoWriteAccess);
    EXPECT_EQ(ReadFile(ServerRoot() + "/Archive/large.bin"), old);
}

// The rebuilt file decides: copies that do not give the bytes the digest names store nothing.
TEST_F(DeltaTransferTest, ARebuiltFileWhoseDigestFailsIsNotStored) {
    const std::string old = Noise(kLarge, 8);
    WriteFile(OnServer(), old);
    auto c = Fast();
    quillet::test::HandDrivenBatch b(*c, protocol::command::kDeltaPut);
    ASSERT_TRUE(b.started);
    ASSERT_TRUE(b.Head(0, "large.bin", kLarge));
    const std::vector<std::uint8_t> copy = batch::WriteCopyRange({0, static_cast<std::int64_t>(kLarge)});
    ASSERT_TRUE(b.Send(batch::Type::CopyRange, copy));
    std::string claimed = old;
    claimed[0] ^= 1;
    ASSERT_TRUE(b.End(quillet::test::Digest(claimed)));
    ASSERT_TRUE(b.Finish());
    EXPECT_EQ(b.ResultOf(0), FileResult::DigestMismatch);
    EXPECT_EQ(ReadFile(OnServer()), old);
    EXPECT_FALSE(InTrash(old));
    EXPECT_TRUE(TempFilesLeft().empty());
}

// A copy past the end of the server's version, or more bytes than the head announced, is no
// file: the connection goes and the copy stays.
TEST_F(DeltaTransferTest, InstructionsOutsideTheFilesBreakTheTransfer) {
    const std::string old = Noise(kLarge, 9);
    const struct {
        const char* name;
        std::int64_t offset, length;
        std::size_t headSize;
    } cases[] = {
        {"past the copy's end", static_cast<std::int64_t>(kLarge) - 10, 11, kLarge + 100},
        {"more than the head", 0, 20, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WriteFile(OnServer(), old);
        auto c = Fast();
        quillet::test::HandDrivenBatch b(*c, protocol::command::kDeltaPut);
        ASSERT_TRUE(b.started);
        ASSERT_TRUE(b.Head(0, "large.bin", k.headSize));
        ASSERT_TRUE(b.Send(batch::Type::CopyRange, batch::WriteCopyRange({k.offset, k.length})));
        ASSERT_TRUE(b.End(quillet::test::Digest("x")));
        EXPECT_EQ(b.ResultOf(0), std::nullopt);
        EXPECT_FALSE(protocol::GetExternalIP(*c));
        EXPECT_EQ(ReadFile(OnServer()), old);
    }
}

// A client that announced only the batches is refused a delta: a peer sees no frame it did not ask for.
TEST_F(DeltaTransferTest, APeerWithoutTheFeatureGetsNoDelta) {
    auto c = Client();
    c->session.announceFeatures = protocol::feature::kAllKnown & ~protocol::feature::kDeltaTransfer;
    ASSERT_TRUE(Open(*c, "anna", "secret"));
    EXPECT_TRUE(protocol::BatchTransferInForce(*c));
    EXPECT_FALSE(protocol::DeltaTransferInForce(*c));
    quillet::test::HandDrivenBatch b(*c, protocol::command::kDeltaPut);
    EXPECT_FALSE(b.started);
}

}  // namespace
}  // namespace quillet::storage::test

namespace quillet::storage::test {
namespace {

class DeltaDownloadTest : public DeltaTransferTest {
protected:
    protocol::BatchGetItem GetItem(std::int64_t size, std::function<bool()> mayReplace = {}) const {
        return {"RootFolder", "large.bin", "large.bin", size, kWindowsTime, std::move(mayReplace)};
    }
    bool Received(std::size_t bytes, std::size_t of) {
        return sink.Logged("(" + std::to_string(bytes) + " of " + std::to_string(of) + " bytes)");
    }
};

TEST_F(DeltaDownloadTest, AFileChangedOnTheServerIsRebuiltFromTheLocalCopy) {
    const std::string old = Noise(kLarge, 11);
    const Change changes[] = {
        {"at the start", 0, 100, 1},
        {"in the middle", 3 * kBlock + 10, kBlock, 2},
        {"at the end", kLarge - 10, 10, 1},
    };
    for (const Change& k : changes) {
        SCOPED_TRACE(k.name);
        WriteFile(OnClient(), old);
        std::string changed = old;
        for (std::size_t i = 0; i < k.count; ++i) changed[k.at + i] = static_cast<char>(~changed[k.at + i]);
        WriteFile(OnServer(), changed);
        auto c = Fast();
        ASSERT_EQ(protocol::GetDelta(*c, GetItem(static_cast<std::int64_t>(changed.size())), 0), FileResult::Stored);
        EXPECT_EQ(ReadFile(OnClient()), changed);
        const std::size_t lastBlock = kLarge % kBlock;
        const std::size_t literal = k.at + k.count > kLarge - lastBlock ? lastBlock + (k.literalBlocks - 1) * kBlock
                                                                        : k.literalBlocks * kBlock;
        EXPECT_TRUE(Received(literal, changed.size())) << ::testing::PrintToString(sink.Logs());
        EXPECT_TRUE(protocol::GetExternalIP(*c));
    }
}

TEST_F(DeltaDownloadTest, AFileThatGrewOrShrankOnTheServerIsRebuiltToo) {
    const std::string old = Noise(kLarge, 12);
    const std::string grown = old + Noise(2 * kBlock + 3, 13);
    const std::string shrunk = old.substr(0, kLarge - kBlock - 9);
    for (const std::string* now : {&grown, &shrunk}) {
        WriteFile(OnClient(), old);
        WriteFile(OnServer(), *now);
        auto c = Fast();
        ASSERT_EQ(protocol::GetDelta(*c, GetItem(static_cast<std::int64_t>(now->size())), 0), FileResult::Stored);
        EXPECT_EQ(ReadFile(OnClient()), *now);
    }
}

// The local file changed since the scan: the rebuilt one does not take its place.
TEST_F(DeltaDownloadTest, ALocalFileThatMayNotBeReplacedStays) {
    const std::string old = Noise(kLarge, 14);
    std::string changed = old;
    changed[5] ^= 1;
    WriteFile(OnClient(), old);
    WriteFile(OnServer(), changed);
    auto c = Fast();
    EXPECT_EQ(protocol::GetDelta(*c, GetItem(static_cast<std::int64_t>(changed.size()), [] { return false; }), 0),
              FileResult::Failed);
    EXPECT_EQ(ReadFile(OnClient()), old);
}

// No local copy, or none on the server: the answer says so and the session goes on.
TEST_F(DeltaDownloadTest, WithoutACopyOnEitherSideTheFileComesWhole) {
    const std::string now = Noise(kLarge, 15);
    WriteFile(OnServer(), now);
    auto c = Fast();
    EXPECT_EQ(protocol::GetDelta(*c, GetItem(static_cast<std::int64_t>(now.size())), 0), FileResult::NotFound);
    WriteFile(OnClient(), now.substr(0, 2 * kBlock));
    EXPECT_EQ(protocol::GetDelta(*c, {"RootFolder", "absent.bin", "large.bin", 1 << 30, kWindowsTime, {}}, 0),
              FileResult::NotFound);
    EXPECT_EQ(ReadFile(OnClient()), now.substr(0, 2 * kBlock));
    const protocol::BatchGetItem items[] = {GetItem(static_cast<std::int64_t>(now.size()))};
    EXPECT_EQ(protocol::GetBatch(*c, items, 0), std::vector<FileResult>{FileResult::Stored});
    EXPECT_EQ(ReadFile(OnClient()), now);
}

}  // namespace
}  // namespace quillet::storage::test
