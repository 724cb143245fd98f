#include "services/storage/admin_commands.h"
#include "services/storage/config_store.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quillet::storage {
namespace {

// A running server's store over a file that the administrator's commands then change.
class ConfigReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Admin({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"},
                        "GlobalKey-1234\nsecret-anna\nremote-pw\n"),
                  0);
        ConfigLoad load = LoadServerConfig(Config(), site);
        ASSERT_TRUE(load.config) << load.error;
        store = std::make_unique<ConfigStore>(std::move(*load.config), Config(), site);
    }
    int Admin(std::vector<std::string> args, const std::string& input = "") {
        std::istringstream in(input);
        const AdminResult r = RunAdminCommand(args, in, site);
        EXPECT_EQ(r.exitCode, 0) << r.message;
        return r.exitCode;
    }
    std::string Config() const { return data / "QuilletServer.xml"; }
    // Puts text in place of the first occurrence of from in the file.
    void EditFile(const std::string& from, const std::string& to) const {
        std::string text = quillet::test::TempFolder::Read(Config());
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(Config(), std::ios::binary) << text;
    }

    SiteSettings site = SiteSettings::BuiltIn();
    quillet::test::TempFolder data;
    std::unique_ptr<ConfigStore> store;
};

TEST_F(ConfigReloadTest, AdministrativeChangesBecomeLive) {
    Admin({"add-user", "--config", Config(), "--project", "Office", "--user", "ben"}, "secret-ben\n");
    Admin({"add-project", "--config", Config(), "--project", "Family"});
    Admin({"remove-user", "--config", Config(), "--project", "Office", "--user", "anna"});
    ASSERT_EQ(store->Snapshot().FindProject("Office")->FindUser("ben"), nullptr);  // not before the reload

    const ConfigReload reload = store->Reload();
    ASSERT_TRUE(reload.ok()) << reload.error;
    EXPECT_TRUE(reload.atNextStart.empty());
    const ServerConfig live = store->Snapshot();
    ASSERT_NE(live.FindProject("Office"), nullptr);
    EXPECT_NE(live.FindProject("Office")->FindUser("ben"), nullptr);
    EXPECT_EQ(live.FindProject("Office")->FindUser("anna"), nullptr);
    EXPECT_NE(live.FindProject("Family"), nullptr);
    EXPECT_EQ(live.globalKey, "GlobalKey-1234");
}

TEST_F(ConfigReloadTest, WhatOnlyAStartAppliesKeepsItsRunningValue) {
    const ServerConfig before = store->Snapshot();
    EditFile("<Port>" + std::to_string(before.port) + "</Port>", "<Port>50123</Port>");
    EditFile("<ListenAddress>" + before.listenAddress + "</ListenAddress>", "<ListenAddress>0.0.0.0</ListenAddress>");
    EditFile("<MaxClients>" + std::to_string(before.maxClients) + "</MaxClients>", "<MaxClients>3</MaxClients>");

    const ConfigReload reload = store->Reload();
    ASSERT_TRUE(reload.ok()) << reload.error;
    EXPECT_EQ(reload.atNextStart, (std::vector<std::string>{"ListenAddress", "Port"}));
    const ServerConfig live = store->Snapshot();
    EXPECT_EQ(live.port, before.port);
    EXPECT_EQ(live.listenAddress, before.listenAddress);
    EXPECT_EQ(live.maxClients, 3);
}

TEST_F(ConfigReloadTest, ARefusedFileLeavesTheRunningConfiguration) {
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"port out of range", "<Port>", "<Port>7"},
        {"not XML", "</", "<"},
    };
    for (const auto& c : cases) {
        const std::string saved = quillet::test::TempFolder::Read(Config());
        Admin({"add-user", "--config", Config(), "--project", "Office", "--user", "carl"}, "secret-carl\n");
        EditFile(c.from, c.to);
        const ConfigReload reload = store->Reload();
        EXPECT_FALSE(reload.ok()) << c.what;
        const ServerConfig live = store->Snapshot();
        EXPECT_EQ(live.FindProject("Office")->FindUser("carl"), nullptr) << c.what;
        EXPECT_NE(live.FindProject("Office")->FindUser("anna"), nullptr) << c.what;
        std::ofstream(Config(), std::ios::binary) << saved;
    }
}

}  // namespace
}  // namespace quillet::storage
