// A running QuilletServer reads its configuration again on SIGHUP (the unit's ExecReload): a user
// added by the administrator's command can sign in without a restart.

#include "services/storage/server_config.h"
#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ServerReloadTest : public SyncFixture {
protected:
    // bob is not in the configuration the server starts with.
    storage::ServerConfig ServerSettings() override {
        storage::ServerConfig c = SyncFixture::ServerSettings();
        c.projects.front().users.pop_back();
        return c;
    }
    std::string ConfigPath() const { return work / "server/QuilletServer.xml"; }
    std::string Server() const { return quillet::test::TempFolder::Read(work / "server.out"); }
};

TEST_F(ServerReloadTest, AUserAddedToTheFileSignsInAfterSighup) {
    StartServer();
    Put(b.root, "from-b.txt", "bob's file", kT1);
    ASSERT_NE(RunOnce(b).exitCode, 0) << "bob is not configured yet";

    storage::ConfigLoad load = storage::LoadServerConfig(ConfigPath(), site);
    ASSERT_TRUE(load.config) << load.error;
    load.config->projects.front().users.push_back({b.user, HashPassword(b.password, site), {}});
    ASSERT_TRUE(storage::SaveServerConfig(*load.config, ConfigPath(), site));
    ASSERT_TRUE(server->Send(platform::ChildSignal::Hangup));
    ASSERT_TRUE(WaitForOutput(server, work / "server.out", "configuration reloaded")) << Server();

    SyncOk(b);
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/from-b.txt"), "bob's file");
    EXPECT_TRUE(server->Running()) << "SIGHUP must not end the server";
}

TEST_F(ServerReloadTest, ARefusedFileKeepsTheRunningConfiguration) {
    StartServer();
    Put(a.root, "from-a.txt", "anna's file", kT1);
    std::ofstream(ConfigPath(), std::ios::binary) << "<QuilletServer><Server>";
    ASSERT_TRUE(server->Send(platform::ChildSignal::Hangup));
    ASSERT_TRUE(WaitForOutput(server, work / "server.out", "configuration not reloaded")) << Server();

    SyncOk(a);
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/from-a.txt"), "anna's file");
}

}  // namespace
}  // namespace quillet::integration
