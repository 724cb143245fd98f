#include "platform/disk_space.h"
#include "scan/scan_list.h"
#include "platform/file_system.h"
#include "protocol/block_transfer.h"
#include "protocol/download.h"
#include "protocol/server_file_commands.h"
#include "protocol/server_scan.h"
#include "protocol/session.h"
#include "protocol/session_start.h"
#include "protocol/transfer_paths.h"
#include "protocol/upload.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kUnixSeconds = 1700000000;
constexpr std::int64_t kWindowsTime = (kUnixSeconds + 11644473600LL) * 10000000LL;

class StorageTransferTest : public ServerFixture {
protected:
    // The local path of folder\name below root, as the client maps it.
    static std::string Local(const std::string& root, const std::string& folder, const std::string& name) {
        std::string rel = folder == "RootFolder" ? "" : folder + "/";
        for (auto& ch : rel)
            if (ch == '\\') ch = '/';
        return root + "/" + rel + name;
    }
    protocol::UploadResult Upload(protocol::ServerConnection& c, const std::string& folder,
                                  const std::string& name, const std::string& content) {
        const std::string path = Local(clientRoot.Path(), folder, name);
        WriteFile(path, content);
        return protocol::UploadFile(
            c,
            {.folder = folder, .name = name, .time = kWindowsTime, .size = static_cast<std::int64_t>(content.size())});
    }
};

struct RoundTrip {
    const char* folder;
    const char* name;
    std::size_t size;
};

TEST_F(StorageTransferTest, UploadAndDownloadAreByteExactWithTheirTimes) {
    StartServer();
    const RoundTrip cases[] = {
        {"RootFolder", "empty.txt", 0},
        {"Sub\\Deep", "small.bin", 10},
        {"Big", "over-one-block.bin", 200000},
        {"RootFolder", "exactly-one-block.bin", 63999},
    };
    auto c = LoggedIn();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string content = protocol::test::NoiseText(k.size, static_cast<unsigned>(k.size));
        ASSERT_EQ(Upload(*c, k.folder, k.name, content), protocol::UploadResult::Succeeded);
        const std::string onServer = Local(ServerRoot(), k.folder, k.name);
        EXPECT_EQ(ReadFile(onServer), content);
        EXPECT_EQ(platform::StatusOf(onServer)->modifiedUnixNanos, kUnixSeconds * 1000000000LL);

        const std::string local = Local(clientRoot.Path(), k.folder, k.name);
        std::filesystem::remove(local);
        ASSERT_TRUE(protocol::DownloadFile(
            *c, {.folder = k.folder, .name = k.name, .size = static_cast<std::int64_t>(k.size), .time = kWindowsTime}));
        EXPECT_EQ(ReadFile(local), content);
        EXPECT_EQ(platform::StatusOf(local)->modifiedUnixNanos, kUnixSeconds * 1000000000LL);
    }
    EXPECT_TRUE(TempFilesLeft().empty());
}

// A server that takes requests before their answers gets a download's block requests ahead; the
// files arrive the same, the requests past a file's end are answered and taken, and the next
// exchange on the connection finds it in step. A plain client asks block by block.
TEST_F(StorageTransferTest, DownloadsWithBlocksAskedAheadArriveByteExact) {
    StartServer();
    const std::size_t ahead = protocol::BlocksAhead::kBlocksAhead;
    const RoundTrip files[] = {
        {"RootFolder", "empty.txt", 0},
        {"Sub", "one-block.bin", 63999},
        {"Sub", "three-blocks.bin", 150000},
        {"Big", "more-blocks-than-asked-ahead.bin", (ahead + 5) * 64000 + 17},
    };
    // Both stay connected until the end: a connection that ends removes its temporary folder.
    std::vector<std::unique_ptr<protocol::ServerConnection>> connections;
    for (const std::uint32_t announced : {0u, protocol::feature::kAllKnown}) {
        SCOPED_TRACE(announced);
        auto& c = connections.emplace_back(Client());
        c->session.announceFeatures = announced;
        ASSERT_TRUE(Open(*c, "anna", "secret"));
        ASSERT_EQ(protocol::PipelinedStartInForce(*c), announced != 0);
        for (const auto& k : files) {
            SCOPED_TRACE(k.name);
            const std::string content = protocol::test::NoiseText(k.size, static_cast<unsigned>(k.size) + 3);
            WriteFile(Local(ServerRoot(), k.folder, k.name), content);
            const std::string local = Local(clientRoot.Path(), k.folder, k.name);
            std::filesystem::remove(local);
            std::filesystem::create_directories(std::filesystem::path(local).parent_path());
            const bool ok = protocol::DownloadFile(
                *c, {.folder = k.folder, .name = k.name, .size = static_cast<std::int64_t>(k.size), .time = kWindowsTime});
            ASSERT_TRUE(ok);
            EXPECT_EQ(ReadFile(local), content);
        }
        // The connection is in step: the next exchange gets its own answer.
        EXPECT_TRUE(protocol::GetExternalIP(*c));
    }
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(StorageTransferTest, AReplacedFileGoesToTheTrash) {
    StartServer();
    auto c = LoggedIn();
    ASSERT_EQ(Upload(*c, "Docs", "plan.txt", "first"), protocol::UploadResult::Succeeded);
    ASSERT_EQ(Upload(*c, "Docs", "plan.txt", "second"), protocol::UploadResult::Succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/Docs/plan.txt"), "second");
    std::vector<std::string> trashed;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data / ("trash/" + kProject)))
        if (e.is_regular_file()) trashed.push_back(ReadFile(e.path().string()));
    EXPECT_EQ(trashed, std::vector<std::string>{"first"});
}

TEST_F(StorageTransferTest, DeletionMovesTheFileToTheTrash) {
    StartServer();
    WriteFile(ServerRoot() + "/Docs/old.txt", "old");
    auto c = LoggedIn();
    EXPECT_TRUE(protocol::DeleteServerFile(*c, "Docs", "old.txt"));
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/Docs/old.txt"));
    bool inTrash = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data / ("trash/" + kProject)))
        inTrash |= e.path().filename() == "old.txt" && ReadFile(e.path().string()) == "old";
    EXPECT_TRUE(inTrash);
}

TEST_F(StorageTransferTest, WritesWithoutTheWriteRightAreRefused) {
    StartServer();
    WriteFile(ServerRoot() + "/Archive/2019/keep.txt", "keep");
    auto c = LoggedIn("bob", "bobpw");
    EXPECT_EQ(Upload(*c, "Archive\\2019", "new.txt", "new"), protocol::UploadResult::Refused);
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/Archive/2019/new.txt"));
    EXPECT_TRUE(sink.Logged("No write access"));
    EXPECT_TRUE(protocol::DeleteServerFile(*c, "Archive\\2019", "keep.txt"));  // handled, refused
    EXPECT_TRUE(platform::Exists(ServerRoot() + "/Archive/2019/keep.txt"));
    // Elsewhere bob writes; and a folder that only begins like "Archive" is not below it.
    EXPECT_EQ(Upload(*c, "Archived", "ok.txt", "ok"), protocol::UploadResult::Succeeded);
}

TEST_F(StorageTransferTest, AnUploadThatWouldEatTheDiskReserveIsRefused) {
    ServerConfig config = BaseConfig();
    config.diskReserveBytes = 90000000LL * 1024 * 1024;  // 90 TiB, more than any test disk has free
    StartServer(config);
    auto c = LoggedIn();
    EXPECT_EQ(Upload(*c, "RootFolder", "big.txt", "x"), protocol::UploadResult::NoDiscSpace);
    EXPECT_TRUE(sink.Logged("the server's disc is full"));
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/big.txt"));
}

// Zeros pack to a thousandth of their size: an upload that declares a small file but unpacks to
// a large one must stop at the declared size, whether it is unpacked in memory or on disc.
struct PackedBomb {
    const char* what;
    std::int64_t declared;
};

TEST_F(StorageTransferTest, AnUploadThatUnpacksPastItsDeclaredSizeIsRefused) {
    StartServer();
    constexpr std::int64_t kUnpacked = 8LL * 1024 * 1024;
    WriteFile(clientRoot / "bomb.bin", std::string(kUnpacked, '\0'));
    const PackedBomb cases[] = {{"unpacked in memory", 100 * 1024}, {"unpacked on disc", 400 * 1024}};
    auto c = LoggedIn();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto prepared =
            protocol::PrepareUploadFile(*c, {.folder = "RootFolder", .name = "bomb.bin", .size = kUnpacked});
        ASSERT_TRUE(prepared);
        const auto& [digest, zipName, zipPath] = *prepared;
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", "bomb.bin", digest, kWindowsTime, k.declared, refused));
        protocol::SendBlockResult r = protocol::SendBlockResult::Block;
        for (std::size_t sent = 0, blocks = 0; r == protocol::SendBlockResult::Block && blocks < 100; ++blocks)
            r = protocol::SendBlock(*c, "RootFolder", "bomb.bin", zipPath, sent);
        EXPECT_EQ(r, protocol::SendBlockResult::Failed);
        EXPECT_FALSE(platform::Exists(ServerRoot() + "/bomb.bin"));
        EXPECT_TRUE(TempFilesLeft().empty());
    }
    // Refused while unpacking, not after the whole of it had been written and checked.
    std::string logText;
    for (const auto& f : log->Files()) logText += ReadFile(f);
    std::size_t unpackRefusals = 0;
    for (std::size_t at = logText.find("cannot unpack"); at != std::string::npos; at = logText.find("cannot unpack", at + 1))
        ++unpackRefusals;
    EXPECT_EQ(unpackRefusals, 2u);
}

// Each accepted upload holds room for its packed and its unpacked copy until it is stored or
// dropped. The sizes are large so that other writers on the test machine's disc do not matter.
TEST_F(StorageTransferTest, UploadsAcceptedSideBySideCannotTogetherEatTheDiskReserve) {
    constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
    constexpr std::int64_t kDeclared = 3 * kGiB / 2;  // holds about 3 GiB
    const auto space = platform::DiskSpaceOf(data.Path());
    ASSERT_TRUE(space);
    if (space->freeBytes < 6 * kGiB) GTEST_SKIP() << "needs 6 GiB free on the test disc";
    ServerConfig config = BaseConfig();
    // Room for one such upload above the reserve, not for two.
    config.diskReserveBytes = (space->freeBytes - 9 * kGiB / 2) / (1024 * 1024) * (1024 * 1024);
    StartServer(config);
    const std::string digest(32, 'a');
    auto first = LoggedIn();
    auto second = LoggedIn();
    protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
    EXPECT_TRUE(protocol::PrepareTransmitFile(*first, "RootFolder", "one.bin", digest, kWindowsTime, kDeclared, refused));
    EXPECT_EQ(refused, protocol::TransmitRefusal::None);
    EXPECT_FALSE(protocol::PrepareTransmitFile(*second, "RootFolder", "two.bin", digest, kWindowsTime, kDeclared, refused));
    EXPECT_EQ(refused, protocol::TransmitRefusal::NoDiscSpace);
    // The first client goes: its room is free again.
    first->session.socket->Close();
    WaitForIdleServerBut(1);
    EXPECT_TRUE(protocol::PrepareTransmitFile(*second, "RootFolder", "two.bin", digest, kWindowsTime, kDeclared, refused));
    EXPECT_EQ(refused, protocol::TransmitRefusal::None);
}

// A broken or hostile server cannot fill the client's disc: a download brings at most what its
// list entry says (plus the archive's margin) and unpacks to no more.
struct OversizedDownload {
    const char* what;
    std::string content;     // what the server really holds
    std::int64_t listedSize; // what the list told the client
};

TEST_F(StorageTransferTest, ADownloadLargerThanItsListEntryIsDropped) {
    StartServer();
    const OversizedDownload cases[] = {
        {"arrives larger", protocol::test::NoiseText(3 * 1024 * 1024, 7), 1000},
        {"unpacks larger", std::string(8 * 1024 * 1024, '\0'), 400 * 1024},
    };
    auto c = LoggedIn();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        WriteFile(ServerRoot() + "/grown.bin", k.content);
        const std::string local = clientRoot / "grown.bin";
        std::filesystem::remove(local);
        EXPECT_FALSE(protocol::DownloadFile(
            *c, {.folder = "RootFolder", .name = "grown.bin", .size = k.listedSize, .time = kWindowsTime}));
        EXPECT_FALSE(platform::Exists(local));
        // Nothing is left behind; the folder itself may not have been made yet.
        const std::string temp = protocol::TempPath(base.Path(), "");
        EXPECT_TRUE(!std::filesystem::exists(temp) || std::filesystem::is_empty(temp));
    }
}

TEST_F(StorageTransferTest, ATempFolderThatCannotBeWrittenIsAnErrorThatNamesIt) {
    StartServer();
    WriteFile(ServerRoot() + "/a.txt", "content");
    auto c = LoggedIn();
    // Where the Temp folder should be stands a file: nothing can be written below it.
    std::filesystem::remove_all(base / "Temp");
    WriteFile(base / "Temp", "not a folder");
    EXPECT_FALSE(
        protocol::DownloadFile(*c, {.folder = "RootFolder", .name = "a.txt", .size = 7, .time = kWindowsTime}));
    EXPECT_TRUE(sink.Logged("Cannot write the temporary file, the disc may be full: '" + base / "Temp/"));
    EXPECT_FALSE(platform::Exists(clientRoot / "a.txt"));
}

struct Escape {
    const char* folder;
    const char* name;
};

TEST_F(StorageTransferTest, NamesThatLeaveTheProjectAreRefused) {
    StartServer();
    WriteFile(data / "projects/secret.txt", "other project");
    WriteFile(data / "QuilletServer.xml.bak", "x");
    auto c = LoggedIn();
    const Escape cases[] = {
        {"..", "secret.txt"},          {"Sub\\..\\..", "secret.txt"}, {"RootFolder", "../secret.txt"},
        {"RootFolder", ".."},          {"/etc", "passwd"},            {"C:", "boot.ini"},
        {"Sub\\\\Deep", "x.txt"},      {"RootFolder", "a\x01.txt"},   {"", "x.txt"},
    };
    const std::string digest(32, 'a');
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.folder) + " | " + k.name);
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        EXPECT_FALSE(protocol::PrepareTransmitFile(*c, k.folder, k.name, digest, kWindowsTime, 1, refused));
        EXPECT_FALSE(protocol::PrepareReceiveFile(*c, k.folder, k.name, protocol::DownloadWay::Direct));
        EXPECT_FALSE(protocol::DeleteServerFile(*c, k.folder, k.name));
    }
    EXPECT_TRUE(platform::Exists(data / "projects/secret.txt"));
    std::string logText;
    for (const auto& f : log->Files()) logText += ReadFile(f);
    EXPECT_NE(logText.find("refused path outside the project"), std::string::npos);
}

TEST_F(StorageTransferTest, AClientKilledMidUploadLeavesNothingAndTheNextUploadSucceeds) {
    StartServer();
    const std::string content = protocol::test::NoiseText(300000);
    WriteFile(clientRoot / "big.bin", content);
    {
        auto c = LoggedIn();
        const auto prepared =
            protocol::PrepareUploadFile(*c, {.folder = "RootFolder", .name = "big.bin", .size = 300000});
        ASSERT_TRUE(prepared);
        const auto& [digest, zipName, zipPath] = *prepared;
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", "big.bin", digest, kWindowsTime, 300000, refused));
        std::size_t sent = 0;
        ASSERT_EQ(protocol::SendBlock(*c, "RootFolder", "big.bin", zipPath, sent), protocol::SendBlockResult::Block);
        c->transfer.file.Close();
        c->session.socket->Close();
    }
    WaitForIdleServer();
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/big.bin"));
    EXPECT_TRUE(TempFilesLeft().empty());
    auto d = LoggedIn();
    EXPECT_EQ(
        protocol::UploadFile(*d, {.folder = "RootFolder", .name = "big.bin", .time = kWindowsTime, .size = 300000}),
        protocol::UploadResult::Succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/big.bin"), content);
}

// Uploads up to kStoreBeforeAnswerSize are stored before the end frame is answered; larger
// ones after it, while "ServerAvailable" says busy.
struct StoredBeforeAnswer {
    const char* name;
    std::size_t size;
};

TEST_F(StorageTransferTest, TheServerIsAvailableAgainAsSoonAsAnUploadEnds) {
    StartServer();
    const StoredBeforeAnswer cases[] = {{"small.bin", 5000}, {"at-the-limit.bin", 1024 * 1024}};
    auto c = LoggedIn();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string content = protocol::test::NoiseText(k.size, static_cast<unsigned>(k.size));
        WriteFile(clientRoot / k.name, content);
        const auto prepared = protocol::PrepareUploadFile(
            *c, {.folder = "RootFolder", .name = k.name, .size = static_cast<std::int64_t>(k.size)});
        ASSERT_TRUE(prepared);
        const auto& [digest, zipName, zipPath] = *prepared;
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", k.name, digest, kWindowsTime,
                                                  static_cast<std::int64_t>(k.size), refused));
        protocol::SendBlockResult r = protocol::SendBlockResult::Block;
        for (std::size_t sent = 0; r == protocol::SendBlockResult::Block;)
            r = protocol::SendBlock(*c, "RootFolder", k.name, zipPath, sent);
        ASSERT_EQ(r, protocol::SendBlockResult::End);
        // Stored already when the end was answered: the very first question finds the server free.
        EXPECT_TRUE(protocol::ServerAvailable(*c));
        EXPECT_TRUE(ReadFile(ServerRoot() + "/" + k.name) == content);  // no megabyte dump on failure
    }
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(StorageTransferTest, AnUploadThatDoesNotMatchItsDigestIsAnsweredAsFailed) {
    StartServer();
    const std::string content = protocol::test::NoiseText(20000);
    WriteFile(clientRoot / "claimed.bin", content);
    auto c = LoggedIn();
    const auto prepared =
        protocol::PrepareUploadFile(*c, {.folder = "RootFolder", .name = "claimed.bin", .size = 20000});
    ASSERT_TRUE(prepared);
    const auto& [digest, zipName, zipPath] = *prepared;
    protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
    const std::string otherDigest(32, digest[0] == 'a' ? 'b' : 'a');
    ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", "claimed.bin", otherDigest, kWindowsTime, 20000, refused));
    protocol::SendBlockResult r = protocol::SendBlockResult::Block;
    for (std::size_t sent = 0; r == protocol::SendBlockResult::Block;)
        r = protocol::SendBlock(*c, "RootFolder", "claimed.bin", zipPath, sent);
    // Not reported as stored, and nothing under the real name or left in tmp.
    EXPECT_EQ(r, protocol::SendBlockResult::Failed);
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/claimed.bin"));
    EXPECT_TRUE(TempFilesLeft().empty());
    // The session goes on: the true file is taken.
    EXPECT_EQ(
        protocol::UploadFile(*c, {.folder = "RootFolder", .name = "claimed.bin", .time = kWindowsTime, .size = 20000}),
        protocol::UploadResult::Succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/claimed.bin"), content);
}

// Above kStoreBeforeAnswerSize the end frame is answered before the file is checked (the client
// waits only seconds for that answer). "ServerAvailable" then says busy until the store has
// ended, so the client's next list, made after it, shows whether the file was kept.
TEST_F(StorageTransferTest, ALargeUploadThatFailsItsCheckIsAbsentFromTheListMadeAfterIt) {
    StartServer();
    constexpr std::size_t kSize = 3 * 1024 * 1024;
    WriteFile(clientRoot / "large.bin", protocol::test::NoiseText(kSize));
    auto c = LoggedIn();
    const auto prepared = protocol::PrepareUploadFile(*c, {.folder = "RootFolder", .name = "large.bin", .size = kSize});
    ASSERT_TRUE(prepared);
    const auto& [digest, zipName, zipPath] = *prepared;
    protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
    const std::string otherDigest(32, digest[0] == 'a' ? 'b' : 'a');
    ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", "large.bin", otherDigest, kWindowsTime, kSize, refused));
    protocol::SendBlockResult r = protocol::SendBlockResult::Block;
    for (std::size_t sent = 0; r == protocol::SendBlockResult::Block;)
        r = protocol::SendBlock(*c, "RootFolder", "large.bin", zipPath, sent);
    EXPECT_EQ(r, protocol::SendBlockResult::End);
    bool available = false;
    for (int i = 0; i < 600 && !available; ++i) available = PollAfterPause([&] { return protocol::ServerAvailable(*c); });
    ASSERT_TRUE(available);
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/large.bin"));
    EXPECT_TRUE(TempFilesLeft().empty());
    ASSERT_TRUE(protocol::RescanServer(*c));
    bool done = false;
    for (int i = 0; i < 500 && !done; ++i) done = PollAfterPause([&] { return protocol::RescanServerDone(*c); });
    ASSERT_TRUE(done);
    ASSERT_TRUE(protocol::PrepareXMLFile(*c));
    ASSERT_TRUE(protocol::ReceiveToTemp(*c, "list.xml", protocol::kUnlistedSize, protocol::MakeUniqueName(0),
                                        protocol::ReceivedLine::Omit));
    auto list = scan::ScanList::Load(protocol::TransferFilePath(base.Path(), c->identity.projectName, "list.xml", 0));
    ASSERT_TRUE(list.list);
    EXPECT_EQ(list.list->FindFile("RootFolder", "large.bin"), nullptr);
}

TEST_F(StorageTransferTest, APasswordChangeHoldsAcrossARestart) {
    StartServer();
    {
        auto c = LoggedIn();
        EXPECT_TRUE(protocol::ChangeUserPassword(*c, "secret", "n3w-secret", "anna", kProject, protocol::ProjectLink{}));
        EXPECT_FALSE(protocol::ChangeUserPassword(*c, "wrong-old", "other", "anna", kProject, protocol::ProjectLink{}));
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Main);
    }
    StopServer();
    StartFromFile();
    auto old = Client();
    EXPECT_FALSE(Open(*old, "anna", "secret"));
    auto fresh = Client();
    EXPECT_TRUE(Open(*fresh, "anna", "n3w-secret"));
}

}  // namespace
}  // namespace quillet::storage::test
