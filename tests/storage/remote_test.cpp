#include "protocol/remote_connection.h"
#include "server_fixture.h"
#include "shared/zip_util.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

class StorageRemoteTest : public ServerFixture {
protected:
    protocol::RemoteTarget Target() { return {"127.0.0.1", server->Port(), kGlobalKey}; }
    protocol::RemoteConnection Remote() { return protocol::RemoteConnection({shared, timing, messages, site}); }
    quillet::test::TempFolder work;
};

TEST_F(StorageRemoteTest, PingAnswers) {
    StartServer();
    auto remote = Remote();
    EXPECT_TRUE(remote.ActionPing(Target()).ok);
}

TEST_F(StorageRemoteTest, TheRemotePasswordChangesOnlyWithTheOldOneAndStaysChanged) {
    StartServer();
    auto remote = Remote();
    EXPECT_FALSE(remote.ActionChangePassword(Target(), "not-it", "other").ok);
    EXPECT_TRUE(remote.ActionChangePassword(Target(), kRemotePassword, "n3w-remote").ok);
    StopServer();
    StartFromFile();
    auto again = Remote();
    EXPECT_FALSE(again.ActionFetchLogs(Target(), kRemotePassword, work.Path()).ok);
    EXPECT_TRUE(again.ActionFetchLogs(Target(), "n3w-remote", work.Path()).ok);
}

TEST_F(StorageRemoteTest, TheServerLogsArriveAsAZipOfTheLogFiles) {
    StartServer();
    auto c = LoggedIn();  // leaves a line in the log
    auto remote = Remote();
    const auto result = remote.ActionFetchLogs(Target(), kRemotePassword, work.Path());
    ASSERT_TRUE(result.ok) << result.text;
    std::string entry;
    for (const auto& f : log->Files()) entry = f.substr(f.rfind('/') + 1);
    ASSERT_FALSE(entry.empty());
    CZipUtil zip;
    ASSERT_TRUE(zip.ExtractFile(work / "serverlogs.zip", entry, work / "log.txt"));
    EXPECT_NE(ReadFile(work / "log.txt").find("logged in on project 'Office'"), std::string::npos);
}

TEST_F(StorageRemoteTest, AServerConfigurationIsCheckedAndWaitsForTheNextStart) {
#ifdef _WIN32
    GTEST_SKIP() << "it reads POSIX mode bits; Windows keeps access lists";
#endif
    StartServer();
    ServerConfig next = BaseConfig();
    next.maxClients = 7;
    ASSERT_TRUE(SaveServerConfig(next, work / "QuilletServer.xml", site));
    auto remote = Remote();
    auto result = remote.ActionSendConfigFile(Target(), kRemotePassword, work / "QuilletServer.xml",
                                              "QuilletServer.xml", work.Path());
    ASSERT_TRUE(result.ok) << result.text;
    // Stored after the upload's end; the next session of this program finds it there.
    WaitForIdleServer();
    ConfigLoad pending = LoadServerConfig(configPath + ".pending", site);
    ASSERT_TRUE(pending.config) << pending.error;
    EXPECT_EQ(pending.config->maxClients, 7);
    EXPECT_EQ(LoadServerConfig(configPath, site).config->maxClients, 5);
    // It holds the global key and the password hashes.
    EXPECT_EQ(std::filesystem::status(configPath + ".pending").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(StorageRemoteTest, ABrokenServerConfigurationIsRefused) {
    StartServer();
    WriteFile(work / "QuilletServer.xml", "<QuilletServer><Server><Port>99999</Port></Server></QuilletServer>");
    auto remote = Remote();
    (void)remote.ActionSendConfigFile(Target(), kRemotePassword, work / "QuilletServer.xml", "QuilletServer.xml", work.Path());
    WaitForIdleServer();
    EXPECT_FALSE(std::filesystem::exists(configPath + ".pending"));
}

}  // namespace
}  // namespace quillet::storage::test
