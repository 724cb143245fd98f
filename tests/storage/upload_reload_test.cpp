#include "tests/storage/server_fixture.h"

#include <filesystem>

namespace quillet::storage::test {
namespace {

class UploadReloadTest : public ServerFixture {};

TEST_F(UploadReloadTest, AnUploadedConfigurationIsTakenAtReload) {
    StartServer();
    ServerConfig uploaded = BaseConfig();
    uploaded.projects.front().users.push_back({"carl", HashPassword("carlpw", site), {}});
    uploaded.projects.push_back({"Family", {{"anna", HashPassword("secret", site), {}}}});
    ASSERT_TRUE(SaveServerConfig(uploaded, configPath + ".pending", site));
    EXPECT_FALSE(Open(*Client(), "carl", "carlpw")) << "not before the reload";

    server->Reload();
    EXPECT_TRUE(Open(*Client(), "carl", "carlpw"));
    EXPECT_TRUE(Open(*Client(), "anna", "secret", nullptr, "Family"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "projects/Family"));
    EXPECT_FALSE(std::filesystem::exists(configPath + ".pending"));
    EXPECT_TRUE(std::filesystem::exists(configPath + ".previous"));
}

TEST_F(UploadReloadTest, ARefusedUploadIsSetAsideAndTheRunningConfigurationStays) {
    StartServer();
    WriteFile(configPath + ".pending", "<QuilletServer><Server><Port>99999</Port></Server></QuilletServer>");

    server->Reload();
    EXPECT_TRUE(std::filesystem::exists(configPath + ".refused"));
    EXPECT_FALSE(std::filesystem::exists(configPath + ".pending"));
    EXPECT_TRUE(Open(*Client(), "anna", "secret"));
    const ServerConfig onDisk = *LoadServerConfig(configPath, site).config;
    EXPECT_NE(onDisk.FindProject(kProject), nullptr) << "the running file is not replaced";
}

}  // namespace
}  // namespace quillet::storage::test
