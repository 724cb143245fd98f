#include "scan/scan_document.h"
#include "platform/file_system.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/server_scan.h"
#include "server_fixture.h"
#include "services/storage/connection_log_gate.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace quillet::storage::test {
namespace {

class StorageSessionTest : public ServerFixture {};

// The client's own scan of its root, as the sync does it.
std::string ClientTotalHash(const std::string& root, const std::string& documentPath) {
    scan::ScanRequest request;
    request.rootFolder = root;
    request.projectName = kProject;
    request.userName = "anna";
    return scan::WriteScanDocument(request, documentPath).totalHash;
}

TEST_F(StorageSessionTest, LoginAnswersTheTotalHashOfTheClientsScanOfTheSameTree) {
    StartServer();
    for (const std::string& root : {ServerRoot(), clientRoot.Path()}) {
        WriteFile(root + "/a.txt", "alpha");
        WriteFile(root + "/Sub/b.txt", "beta");
        std::filesystem::last_write_time(root + "/a.txt", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        std::filesystem::last_write_time(root + "/Sub/b.txt", std::filesystem::last_write_time(root + "/a.txt"));
    }
    auto c = Client();
    std::string hash;
    ASSERT_TRUE(Open(*c, "anna", "secret", &hash));
    EXPECT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash, ClientTotalHash(clientRoot.Path(), base / "scan.xml"));
    EXPECT_TRUE(c->session.loggedIn.load());
    EXPECT_EQ(shared.serverClass.load(), 1);
}

// The server keeps the hash between logins; a file that appears, changes or goes behind its back
// must still show in the next login's hash, as the server's own uploads and deletions do.
TEST_F(StorageSessionTest, LoginHashFollowsChangesMadeBehindTheServersBack) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the server's list cache learns of changes through the change watch, which wine falls short of";
    StartServer();
    WriteFile(ServerRoot() + "/a.txt", "alpha");
    WriteFile(clientRoot.Path() + "/a.txt", "alpha");
    std::filesystem::last_write_time(clientRoot.Path() + "/a.txt", std::filesystem::last_write_time(ServerRoot() + "/a.txt"));
    const std::function<void(const std::string&)> changes[] = {
        [](const std::string& root) { WriteFile(root + "/Sub/new.txt", "new"); },
        [](const std::string& root) { WriteFile(root + "/a.txt", "alpha, longer"); },
        [](const std::string& root) { std::filesystem::remove(root + "/Sub/new.txt"); },
    };
    for (std::size_t i = 0; i <= std::size(changes); ++i) {
        SCOPED_TRACE(i);
        auto c = Client();
        std::string hash;
        ASSERT_TRUE(Open(*c, "anna", "secret", &hash));
        EXPECT_EQ(hash, ClientTotalHash(ServerRoot(), base / "scan.xml"));
        if (i == 0) {
            EXPECT_EQ(hash, ClientTotalHash(clientRoot.Path(), base / "scan.xml"));
        }
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        if (i < std::size(changes)) changes[i](ServerRoot());
    }
}

struct RefusedLogin {
    const char* user;
    const char* password;
    const char* project;
};

TEST_F(StorageSessionTest, WrongCredentialsAreRefused) {
    StartServer();
    const RefusedLogin cases[] = {
        {"anna", "wrong", "Office"},
        {"nobody", "secret", "Office"},
        {"anna", "secret", "Elsewhere"},
        {"anna", "secre", "Office"},
    };
    for (const auto& k : cases) {
        auto c = Client();
        EXPECT_FALSE(Open(*c, k.user, k.password, nullptr, k.project)) << k.user << "/" << k.password;
        EXPECT_FALSE(c->session.loggedIn.load());
    }
    auto c = Client();
    EXPECT_TRUE(Open(*c, "anna", "secret"));
}

TEST_F(StorageSessionTest, LoginPastTheMaximumOfClientsIsRefusedUntilAPlaceIsFree) {
    ServerConfig config = BaseConfig();
    config.maxClients = 1;
    StartServer(config);
    auto first = LoggedIn();
    auto second = Client();
    EXPECT_FALSE(Open(*second, "bob", "bobpw"));
    EXPECT_TRUE(second->reports.LoginRefusedNoMoreClients());
    protocol::Logout(*first, protocol::ProjectLink{}, protocol::SessionRole::Main);
    auto third = Client();
    EXPECT_TRUE(Open(*third, "bob", "bobpw"));
}

TEST_F(StorageSessionTest, BackupLockRefusesSessionKeysWithZeros) {
    StartServer();
    WriteFile(data / "backup.lock", "");
    auto c = Client();
    EXPECT_FALSE(Open(*c, "anna", "secret"));
    EXPECT_TRUE(c->reports.BackupRefused());
    std::filesystem::remove(data / "backup.lock");
    auto d = Client();
    EXPECT_TRUE(Open(*d, "anna", "secret"));
}

TEST_F(StorageSessionTest, QueriesOfALoggedInClientAreAnswered) {
    ServerConfig config = BaseConfig();
    config.externalAddress = "203.0.113.9";
    StartServer(config);
    auto c = LoggedIn();
    EXPECT_EQ(shared.ExternalAddress(), "203.0.113.9");
    const int space = protocol::GetDiscSpace(*c);
    EXPECT_GE(space, 0);
    EXPECT_LE(space, 100);
    EXPECT_TRUE(protocol::ServerAvailable(*c));
    const int t = protocol::GetTemperature(*c);
    if (platform::Exists("/sys/class/thermal/thermal_zone0/temp")) {
        EXPECT_NE(t, -1000);
    }
    else EXPECT_EQ(t, -1000);
}

TEST_F(StorageSessionTest, LogoutEndsTheSession) {
    StartServer();
    auto c = LoggedIn();
    protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Main);
    EXPECT_FALSE(c->session.loggedIn.load());
    EXPECT_TRUE(sink.Logged("logged out from project 'Office'"));
}

// Raw frames: what a client must not get before its login, and what a broken peer sends.
TEST_F(StorageSessionTest, FileCommandsBeforeLoginAreRefused) {
    StartServer();
    auto s = Raw();
    ASSERT_TRUE(SendRaw(s, {protocol::frames::kPrepareXmlFile.begin(), protocol::frames::kPrepareXmlFile.end()}));
    EXPECT_EQ(ReadRaw(s, 7, 2000), (std::vector<std::uint8_t>(protocol::test::Status(0x20, 0xEE, 0xEE))));
    ASSERT_TRUE(SendRaw(s, {protocol::frames::kPing.begin(), protocol::frames::kPing.end()}));
    EXPECT_EQ(ReadRaw(s, 7, 2000), (std::vector<std::uint8_t>(protocol::test::Status(0x01, 0xCC, 0x33))));
}

TEST_F(StorageSessionTest, MalformedFramesAreAnsweredAsFailedOrEndTheConnection) {
    StartServer();
    auto s = Raw();
    // A wrong checksum: the frame's length was still readable, so the stream goes on.
    ASSERT_TRUE(SendRaw(s, {0xAA, 0x55, 0x01, 0x02, 0xCC, 0x33, 0x04}));
    EXPECT_EQ(ReadRaw(s, 7, 2000), (std::vector<std::uint8_t>(protocol::test::Status(0x01, 0xEE, 0xEE))));
    // An unknown code.
    ASSERT_TRUE(SendRaw(s, {0xAA, 0x55, 0x77, 0x00, 0xAA ^ 0x55 ^ 0x77}));
    EXPECT_EQ(ReadRaw(s, 7, 2000), (std::vector<std::uint8_t>(protocol::test::Status(0x77, 0xEE, 0xEE))));
    // A long frame whose P points past its 512 bytes.
    std::vector<std::uint8_t> longFrame(512, 0);
    longFrame[0] = 0xAA; longFrame[1] = 0x55; longFrame[2] = 0x34; longFrame[4] = 0xFF; longFrame[5] = 0xFF;
    ASSERT_TRUE(SendRaw(s, longFrame));
    EXPECT_EQ(ReadRaw(s, 7, 2000), (std::vector<std::uint8_t>(protocol::test::Status(0x34, 0xEE, 0xEE))));
    // Bytes that are no frame at all: the stream cannot be trusted any more.
    ASSERT_TRUE(SendRaw(s, {0x12, 0x34, 0x56, 0x78}));
    bool closed = false;
    EXPECT_TRUE(ReadRaw(s, 1, 3000, &closed).empty());
    EXPECT_TRUE(closed);
}

TEST_F(StorageSessionTest, APeerStalledInsideAFrameDoesNotHoldOthers) {
    ServerConfig config = BaseConfig();
    config.frameTimeoutSeconds = 1;
    StartServer(config);
    auto stalled = Raw();
    ASSERT_TRUE(SendRaw(stalled, {0xAA, 0x55, 0x33, 0x05, 0x00}));  // an upload block that never comes
    auto c = LoggedIn();
    EXPECT_TRUE(protocol::ServerAvailable(*c));
    bool closed = false;
    (void)ReadRaw(stalled, 1, 5000, &closed);
    EXPECT_TRUE(closed);
}

TEST_F(StorageSessionTest, AConnectionThatRepeatsBadFramesDoesNotFloodTheLog) {
    StartServer();
    auto s = Raw();
    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i) {
        // Unknown codes, each a line of its own; every tenth repeats the one before.
        const std::uint8_t code = static_cast<std::uint8_t>(0x70 + (i % 10 == 0 ? 0 : i % 7));
        ASSERT_TRUE(SendRaw(s, {0xAA, 0x55, code, 0x00, static_cast<std::uint8_t>(0xAA ^ 0x55 ^ code)}));
        ASSERT_EQ(ReadRaw(s, 7, 2000).size(), 7u);
    }
    s.Close();
    WaitForIdleServer();
    std::string logText;
    for (const auto& f : log->Files()) logText += ReadFile(f);
    std::size_t lines = 0;
    for (std::size_t at = logText.find("unknown command code"); at != std::string::npos;
         at = logText.find("unknown command code", at + 1))
        ++lines;
    EXPECT_LE(lines, static_cast<std::size_t>(ConnectionLogGate::kWarningsPerConnection));
    EXPECT_NE(logText.find("more warnings of this connection were counted"), std::string::npos);
}

TEST_F(StorageSessionTest, AnIdleConnectionIsClosed) {
    ServerConfig config = BaseConfig();
    config.idleTimeoutSeconds = 1;
    StartServer(config);
    auto s = Raw();
    bool closed = false;
    EXPECT_TRUE(ReadRaw(s, 1, 5000, &closed).empty());
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quillet::storage::test
