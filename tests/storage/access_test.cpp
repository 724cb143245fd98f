// Requests that try to reach past what the session may touch: folders of the project that are
// symbolic links to elsewhere, and write rules dodged by another spelling of the folder.

#include "platform/file_system.h"
#include "protocol/block_transfer.h"
#include "protocol/download.h"
#include "protocol/server_file_commands.h"
#include "protocol/upload.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <set>
#include <thread>

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

class StorageAccessTest : public ServerFixture {
protected:
    protocol::UploadResult Upload(protocol::ServerConnection& c, const std::string& folder,
                                  const std::string& name, const std::string& content) {
        std::string rel = folder == "RootFolder" ? "" : folder + "/";
        for (auto& ch : rel)
            if (ch == '\\') ch = '/';
        WriteFile(clientRoot / (rel + name), content);
        return protocol::UploadFile(
            c,
            {.folder = folder, .name = name, .time = kWindowsTime, .size = static_cast<std::int64_t>(content.size())});
    }
    std::string LogText() {
        std::string text;
        for (const auto& f : log->Files()) text += ReadFile(f);
        return text;
    }
};

struct LinkedFolder {
    const char* folder;
    const char* name;
};

TEST_F(StorageAccessTest, AFolderOfTheProjectThatLinksOutsideIsNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#endif
    StartServer();
    const std::string outside = data / "outside";
    WriteFile(outside + "/secret.txt", "not for clients");
    WriteFile(outside + "/Deeper/keep.txt", "keep");
    std::filesystem::create_directories(ServerRoot() + "/Real");
    std::filesystem::create_directory_symlink(outside, ServerRoot() + "/Linked");
    std::filesystem::create_directory_symlink(outside, ServerRoot() + "/Real/Inner");
    const LinkedFolder cases[] = {
        {"Linked", "secret.txt"},
        {"Linked\\Deeper", "keep.txt"},
        {"Real\\Inner", "secret.txt"},
    };
    auto c = LoggedIn();
    const std::string digest(32, 'a');
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.folder) + " | " + k.name);
        EXPECT_FALSE(protocol::PrepareReceiveFile(*c, k.folder, k.name, protocol::DownloadWay::Direct));
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        EXPECT_FALSE(protocol::PrepareTransmitFile(*c, k.folder, k.name, digest, kWindowsTime, 3, refused));
        EXPECT_EQ(Upload(*c, k.folder, "planted.txt", "new"), protocol::UploadResult::Failed);
        EXPECT_FALSE(protocol::DeleteServerFile(*c, k.folder, k.name));
    }
    EXPECT_EQ(ReadFile(outside + "/secret.txt"), "not for clients");
    EXPECT_EQ(ReadFile(outside + "/Deeper/keep.txt"), "keep");
    EXPECT_FALSE(platform::Exists(outside + "/planted.txt"));
    EXPECT_FALSE(platform::Exists(outside + "/Deeper/planted.txt"));
    EXPECT_NE(LogText().find("refused path outside the project"), std::string::npos);
    // The real folder on the way is fine.
    EXPECT_EQ(Upload(*c, "Real", "ok.txt", "ok"), protocol::UploadResult::Succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/Real/ok.txt"), "ok");
}

struct WriteRule {
    const char* user;
    const char* folder;
    bool writable;
};

// Clients on Windows see names that differ only in case, or in trailing dots and spaces, as one
// folder: a file written under another spelling would reach every client in the protected one.
TEST_F(StorageAccessTest, AFolderThatMayNotBeWrittenCannotBeReachedByAnotherSpelling) {
#ifdef _WIN32
    GTEST_SKIP() << "its spellings include a trailing blank, which Windows refuses";
#endif
    ServerConfig config = BaseConfig();
    // carl's rules as an administrator might type them: with a trailing separator, with slashes.
    config.projects[0].users.push_back({"carl", HashPassword("carlpw", site), {"Docs\\", "Reports/2020/"}});
    StartServer(config);
    const WriteRule cases[] = {
        {"bob", "archive", false},        {"bob", "ARCHIVE\\2019", false}, {"bob", "Archived", true},
        {"carl", "Docs", false},          {"carl", "docs\\Sub", false},    {"carl", "Reports\\2020", false},
        {"carl", "reports\\2020\\Q1", false}, {"carl", "Reports", true},   {"carl", "Docs2", true},
        // Windows drops trailing dots and spaces: these land in the same folder on a client.
        {"bob", "Archive.", false},       {"bob", "Archive \\2019", false},  {"carl", "Docs.x", true},
    };
    std::map<std::string, std::unique_ptr<protocol::ServerConnection>> sessions;
    sessions["bob"] = LoggedIn("bob", "bobpw");
    sessions["carl"] = LoggedIn("carl", "carlpw");
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.user) + " | " + k.folder);
        protocol::ServerConnection& c = *sessions[k.user];
        EXPECT_EQ(Upload(c, k.folder, "note.txt", "n"),
                  k.writable ? protocol::UploadResult::Succeeded : protocol::UploadResult::Refused);
        std::string rel = k.folder;
        for (auto& ch : rel)
            if (ch == '\\') ch = '/';
        EXPECT_EQ(platform::Exists(ServerRoot() + "/" + rel + "/note.txt"), k.writable);
    }
}

TEST_F(StorageAccessTest, AFolderThatAppearsUnderTheUploadNameIsNotReplaced) {
    StartServer();
    WriteFile(clientRoot / "Docs/report", "the upload");
    auto c = LoggedIn();
    const auto prepared = protocol::PrepareUploadFile(*c, {.folder = "Docs", .name = "report", .size = 10});
    ASSERT_TRUE(prepared);
    const auto& [digest, zipName, zipPath] = *prepared;
    protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
    ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "Docs", "report", digest, kWindowsTime, 10, refused));
    // Another client makes a folder of that name meanwhile.
    WriteFile(ServerRoot() + "/Docs/report/inside.txt", "inside");
    protocol::SendBlockResult r = protocol::SendBlockResult::Block;
    for (std::size_t sent = 0; r == protocol::SendBlockResult::Block;)
        r = protocol::SendBlock(*c, "Docs", "report", zipPath, sent);
    EXPECT_EQ(r, protocol::SendBlockResult::Failed);
    EXPECT_EQ(ReadFile(ServerRoot() + "/Docs/report/inside.txt"), "inside");
    EXPECT_TRUE(TempFilesLeft().empty());
}

// Two connections of one project store the same file at once: every version that was answered
// as stored is either the file or in the trash, none is replaced unseen.
TEST_F(StorageAccessTest, TwoConnectionsStoringOneFileLoseNoVersion) {
    StartServer();
    constexpr int kRounds = 40;
    std::vector<std::string> stored[2];
    auto run = [&](int who) {
        auto c = LoggedIn();
        for (int i = 0; i < kRounds; ++i) {
            const std::string content = "client " + std::to_string(who) + " version " + std::to_string(i);
            WriteFile(clientRoot / ("src" + std::to_string(who) + "/shared.txt"), content);
            c->identity.projectRoot = clientRoot / ("src" + std::to_string(who));
            if (protocol::UploadFile(*c, {.folder = "RootFolder",
                                          .name = "shared.txt",
                                          .time = kWindowsTime,
                                          .size = static_cast<std::int64_t>(content.size())}) ==
                protocol::UploadResult::Succeeded)
                stored[who].push_back(content);
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    std::set<std::string> kept;
    if (platform::Exists(ServerRoot() + "/shared.txt")) kept.insert(ReadFile(ServerRoot() + "/shared.txt"));
    for (const auto& e : std::filesystem::recursive_directory_iterator(data / ("trash/" + kProject)))
        if (e.is_regular_file()) kept.insert(ReadFile(e.path().string()));
    for (const auto& list : stored)
        for (const auto& content : list) EXPECT_TRUE(kept.count(content)) << content;
}

TEST_F(StorageAccessTest, AFifoInTheProjectIsRefusedAndTheConnectionGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    StartServer();
    ASSERT_EQ(::mkfifo((ServerRoot() + "/pipe").c_str(), 0600), 0);
    auto c = LoggedIn();
    EXPECT_FALSE(protocol::PrepareReceiveFile(*c, "RootFolder", "pipe", protocol::DownloadWay::Direct));
    // The same connection still answers: nothing hangs on opening the FIFO.
    WriteFile(ServerRoot() + "/plain.txt", "plain");
    EXPECT_TRUE(protocol::PrepareReceiveFile(*c, "RootFolder", "plain.txt", protocol::DownloadWay::Direct));
#endif
}

}  // namespace
}  // namespace quillet::storage::test
