// A second user, as an administrator adds one: add-user writes that user's pre-configuration
// file, a reload of the running server takes the user, and the file's values log in.

#include "services/storage/admin_commands.h"
#include "shared/client_pre_configuration.h"
#include "tests/storage/server_fixture.h"

#include <sstream>

namespace quillet::storage::test {
namespace {

class SecondUserTest : public ServerFixture {};

TEST_F(SecondUserTest, TheFileOfAddUserLogsInOnceTheRunningServerReloads) {
    StartServer();
    // The file names the port clients reach; the fixture's server took a free one.
    ServerConfig config = BaseConfig();
    config.port = server->Port();
    ASSERT_TRUE(SaveServerConfig(config, configPath, site));
    const std::string file = base / "QLT_Office_carla.xml";
    std::istringstream password("carla-secret\n");
    const AdminResult added = RunAdminCommand({"add-user", "--config", configPath, "--project", kProject, "--user",
                                               "carla", "--preconfig-out", file, "--address", "127.0.0.1"},
                                              password, site);
    ASSERT_EQ(added.exitCode, 0) << added.message;
    const auto preconfig = ReadClientPreConfiguration(file);
    ASSERT_TRUE(preconfig);
    EXPECT_EQ(preconfig->server, "127.0.0.1");
    EXPECT_EQ(preconfig->listenPort, std::to_string(server->Port()));
    EXPECT_TRUE(preconfig->passwordRemote.empty());

    // Before the reload the running server does not know her.
    auto before = Client();
    before->session.globalKey = DecryptText(preconfig->globalKey, site);
    EXPECT_FALSE(Open(*before, preconfig->userName, DecryptText(preconfig->userPassword, site)));

    server->Reload();
    auto after = Client();
    after->session.globalKey = DecryptText(preconfig->globalKey, site);
    EXPECT_TRUE(Open(*after, preconfig->userName, DecryptText(preconfig->userPassword, site), nullptr,
                     preconfig->projectName));
}

}  // namespace
}  // namespace quillet::storage::test
