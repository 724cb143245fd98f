#include "services/storage/admin_commands.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

namespace quillet::storage {
namespace {

class AdminCommandsTest : public ::testing::Test {
protected:
    AdminResult Run(std::vector<std::string> args, const std::string& input = "") {
        std::istringstream in(input);
        return RunAdminCommand(args, in, site);
    }
    std::string Config() const { return data / "QuilletServer.xml"; }
    ServerConfig Load() {
        ConfigLoad l = LoadServerConfig(Config(), site);
        EXPECT_TRUE(l.config) << l.error;
        return l.config ? *l.config : ServerConfig{};
    }

    SiteSettings site = SiteSettings::BuiltIn();
    quillet::test::TempFolder data;
};

TEST_F(AdminCommandsTest, InitWithAProjectAndUserMakesASetUpServer) {
    const AdminResult r = Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna", "--port", "50123"},
                              "GlobalKey-1234\nsecret\nremote-pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    const ServerConfig c = Load();
    EXPECT_EQ(c.globalKey, "GlobalKey-1234");
    EXPECT_EQ(c.port, 50123);
    EXPECT_TRUE(c.setUp);
    EXPECT_TRUE(c.initialRemotePassword.empty());
    EXPECT_EQ(c.remotePasswordHash, HashPassword("remote-pw", site));
    ASSERT_NE(c.FindProject("Office"), nullptr);
    EXPECT_EQ(c.FindProject("Office")->FindUser("anna")->passwordHash, HashPassword("secret", site));
    // No secret stands in the file in plain text.
    const std::string text = quillet::test::TempFolder::Read(Config());
    for (const char* secret : {"GlobalKey-1234", "secret", "remote-pw"})
        EXPECT_EQ(text.find(std::string(">") + secret + "<"), std::string::npos) << secret;
    EXPECT_NE(Run({"init", "--data", data.Path()}, "AnotherKey123\n").exitCode, 0);  // never overwrites
}

TEST_F(AdminCommandsTest, InitWithoutAProjectWaitsForTheSetupProgram) {
    ASSERT_EQ(Run({"init", "--data", data.Path()}, "GlobalKey-1234\n").exitCode, 0);
    const ServerConfig c = Load();
    EXPECT_FALSE(c.setUp);
    EXPECT_FALSE(c.initialRemotePassword.empty());
    EXPECT_EQ(c.remotePasswordHash, HashPassword(c.initialRemotePassword, site));
}

TEST_F(AdminCommandsTest, ProjectsAndUsersAreManaged) {
    ASSERT_EQ(Run({"init", "--data", data.Path()}, "GlobalKey-1234\n").exitCode, 0);
    EXPECT_EQ(Run({"add-project", "--config", Config(), "--project", "Office"}).exitCode, 0);
    EXPECT_EQ(Run({"add-user", "--config", Config(), "--project", "Office", "--user", "bob", "--no-write", "Archive"}, "pw1\n").exitCode, 0);
    EXPECT_EQ(Run({"add-user", "--config", Config(), "--project", "Office", "--user", "eva"}, "pw2\n").exitCode, 0);
    EXPECT_EQ(Run({"set-password", "--config", Config(), "--project", "Office", "--user", "eva"}, "pw3\n").exitCode, 0);
    EXPECT_EQ(Run({"remove-user", "--config", Config(), "--project", "Office", "--user", "bob"}).exitCode, 0);
    const ServerConfig c = Load();
    const ProjectConfig* p = c.FindProject("Office");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->users.size(), 1u);
    EXPECT_EQ(p->users[0].name, "eva");
    EXPECT_EQ(p->users[0].passwordHash, HashPassword("pw3", site));
}

struct BadCommand {
    std::vector<std::string> args;
    const char* input;
};

TEST_F(AdminCommandsTest, BadRequestsFailWithAMessageAndChangeNothing) {
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nsecret\n\n").exitCode, 0);
    const std::string before = quillet::test::TempFolder::Read(Config());
    const BadCommand cases[] = {
        {{"add-project", "--config", Config(), "--project", "Office"}, ""},
        {{"add-project", "--config", Config(), "--project", "../up"}, ""},
        {{"add-user", "--config", Config(), "--project", "Office", "--user", "anna"}, "pw\n"},
        {{"add-user", "--config", Config(), "--project", "Nope", "--user", "x"}, "pw\n"},
        {{"add-user", "--config", Config(), "--project", "Office", "--user", "x"}, ""},
        {{"remove-user", "--config", Config(), "--project", "Office", "--user", "x"}, ""},
        {{"set-password", "--config", data / "missing.xml", "--project", "Office", "--user", "anna"}, "pw\n"},
        {{"frobnicate"}, ""},
        {{"add-user", "--config"}, ""},
    };
    for (const auto& k : cases) {
        const AdminResult r = Run(k.args, k.input);
        EXPECT_NE(r.exitCode, 0) << k.args[0];
        EXPECT_FALSE(r.message.empty());
    }
    EXPECT_EQ(quillet::test::TempFolder::Read(Config()), before);
}

TEST_F(AdminCommandsTest, ABrokenConfigurationIsNamedNotCrashedOn) {
    const std::string bad[] = {
        "not xml at all",
        "<Other/>",
        "<QuilletServer><Server><Port>70000</Port></Server></QuilletServer>",
        "<QuilletServer><Server><Port>50000</Port></Server></QuilletServer>",
    };
    for (const auto& text : bad) {
        data.Write("QuilletServer.xml", text);
        const ConfigLoad l = LoadServerConfig(Config(), site);
        EXPECT_FALSE(l.config);
        EXPECT_FALSE(l.error.empty());
    }
}

// The configuration holds the global key and the password hashes.
struct ConfigMode {
    const char* what;
    unsigned before;  // mode of the file before the rewrite
    unsigned after;
};

TEST_F(AdminCommandsTest, TheConfigurationIsReadableOnlyByItsOwnerAndRewritesKeepThat) {
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"},
                  "GlobalKey-1234\nsecret\n\n").exitCode, 0);
    struct stat st {};
    ASSERT_EQ(::stat(Config().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(data.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    const ConfigMode cases[] = {
        {"kept private", 0600, 0600},
        {"opened to a group by the administrator", 0640, 0640},
        {"left readable by everyone by an older version", 0644, 0640},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(::chmod(Config().c_str(), k.before), 0);
        ASSERT_EQ(Run({"add-user", "--config", Config(), "--project", "Office", "--user",
                       std::string("u") + std::to_string(k.before)}, "pw\n").exitCode, 0);
        ASSERT_EQ(::stat(Config().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.after);
    }
}

}  // namespace
}  // namespace quillet::storage
