#include "protocol/generation_file.h"
#include "services/storage/admin_commands.h"
#include "platform/file_system.h"
#include "services/storage/server_config.h"
#include "shared/client_pre_configuration.h"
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
                              "GlobalKey-1234\nsecret-anna\nremote-pw\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    const ServerConfig c = Load();
    EXPECT_EQ(c.globalKey, "GlobalKey-1234");
    EXPECT_EQ(c.port, 50123);
    EXPECT_TRUE(c.setUp);
    EXPECT_TRUE(c.initialRemotePassword.empty());
    EXPECT_EQ(c.remotePasswordHash, HashPassword("remote-pw", site));
    ASSERT_NE(c.FindProject("Office"), nullptr);
    EXPECT_EQ(c.FindProject("Office")->FindUser("anna")->passwordHash, HashPassword("secret-anna", site));
    // No secret stands in the file in plain text.
    const std::string text = quillet::test::TempFolder::Read(Config());
    for (const char* secret : {"GlobalKey-1234", "secret-anna", "remote-pw"})
        EXPECT_EQ(text.find(std::string(">") + secret + "<"), std::string::npos) << secret;
    EXPECT_NE(Run({"init", "--data", data.Path()}, "AnotherKey123\n").exitCode, 0);  // never overwrites
    // The data folder has its identity from the start, so that a backup of it carries one.
    EXPECT_EQ(protocol::ReadGenerationFile(data / "generation").read, protocol::GenerationRead::Read);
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
    EXPECT_EQ(Run({"add-user", "--config", Config(), "--project", "Office", "--user", "bob", "--no-write", "Archive"}, "password-1\n").exitCode, 0);
    EXPECT_EQ(Run({"add-user", "--config", Config(), "--project", "Office", "--user", "eva"}, "password-2\n").exitCode, 0);
    EXPECT_EQ(Run({"set-password", "--config", Config(), "--project", "Office", "--user", "eva"}, "password-3\n").exitCode, 0);
    EXPECT_EQ(Run({"remove-user", "--config", Config(), "--project", "Office", "--user", "bob"}).exitCode, 0);
    const ServerConfig c = Load();
    const ProjectConfig* p = c.FindProject("Office");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->users.size(), 1u);
    EXPECT_EQ(p->users[0].name, "eva");
    EXPECT_EQ(p->users[0].passwordHash, HashPassword("password-3", site));
}

struct BadCommand {
    std::vector<std::string> args;
    const char* input;
};

TEST_F(AdminCommandsTest, BadRequestsFailWithAMessageAndChangeNothing) {
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nsecret-anna\n\n").exitCode, 0);
    const std::string before = quillet::test::TempFolder::Read(Config());
    const BadCommand cases[] = {
        {{"add-project", "--config", Config(), "--project", "Office"}, ""},
        {{"add-project", "--config", Config(), "--project", "../up"}, ""},
        {{"add-user", "--config", Config(), "--project", "Office", "--user", "anna"}, "password-x\n"},
        {{"add-user", "--config", Config(), "--project", "Nope", "--user", "x"}, "password-x\n"},
        {{"add-user", "--config", Config(), "--project", "Office", "--user", "x"}, ""},
        {{"remove-user", "--config", Config(), "--project", "Office", "--user", "x"}, ""},
        {{"set-password", "--config", data / "missing.xml", "--project", "Office", "--user", "anna"}, "password-x\n"},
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

TEST_F(AdminCommandsTest, SecretsShorterThanEightCharactersOrMissingAreRefusedByName) {
    const struct {
        std::vector<std::string> args;
        const char* input;
        const char* named;
    } cases[] = {
        {{"init", "--data", "", "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nseven77\n\n", "anna's password"},
        {{"init", "--data", "", "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nsecret-anna\nshort\n", "remote"},
        {{"init", "--data", ""}, "Key-123\n", "the global key"},
        {{"init", "--data", "", "--project", "Office", "--user", "anna"}, "GlobalKey-1234\n", "anna's password"},
    };
    for (const auto& k : cases) {
        std::vector<std::string> args = k.args;
        args[2] = data.Path();
        const AdminResult r = Run(args, k.input);
        SCOPED_TRACE(k.input);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.message.find(k.named), std::string::npos) << r.message;
        EXPECT_FALSE(platform::Exists(Config()));
    }
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nsecret-anna\n\n").exitCode, 0);
    const std::string before = quillet::test::TempFolder::Read(Config());
    for (const char* command : {"add-user", "set-password"}) {
        const AdminResult r = Run({command, "--config", Config(), "--project", "Office", "--user", "eva"}, "1234567\n");
        EXPECT_NE(r.exitCode, 0) << command;
        EXPECT_NE(r.message.find("at least 8 characters"), std::string::npos) << r.message;
    }
    EXPECT_NE(Run({"set-remote-password", "--config", Config()}, "tiny\n").exitCode, 0);
    EXPECT_EQ(quillet::test::TempFolder::Read(Config()), before);
}

TEST_F(AdminCommandsTest, AtATerminalEachSecretIsAskedForAndEveryPasswordTwice) {
    std::ostringstream prompts;
    std::istringstream typed("GlobalKey-1234\nsecret-anna\nsecret-anna\nremote-pw-1\nremote-pw-2\n");
    const AdminResult mismatch = RunAdminCommand(
        {"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, typed, site, &prompts);
    EXPECT_NE(mismatch.exitCode, 0);
    EXPECT_NE(mismatch.message.find("differ"), std::string::npos) << mismatch.message;
    EXPECT_EQ(prompts.str(), "the global key: anna's password: Repeat anna's password: "
                             "the remote-administration password: Repeat the remote-administration password: ");
    EXPECT_FALSE(platform::Exists(Config()));

    std::istringstream retyped("GlobalKey-1234\nsecret-anna\nsecret-anna\nremote-pw-1\nremote-pw-1\n");
    ASSERT_EQ(RunAdminCommand({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, retyped, site,
                              &prompts).exitCode, 0);
    EXPECT_EQ(Load().remotePasswordHash, HashPassword("remote-pw-1", site));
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
#ifdef _WIN32
    GTEST_SKIP() << "it reads POSIX mode bits; Windows keeps access lists";
#endif
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"},
                  "GlobalKey-1234\nsecret-anna\n\n").exitCode, 0);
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
                       std::string("u") + std::to_string(k.before)}, "password-u\n").exitCode, 0);
        ASSERT_EQ(::stat(Config().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.after);
    }
}


// A typo must never be dropped: "--no-wirte Archive" would give the user write access.
TEST_F(AdminCommandsTest, AnUnknownOptionIsRefusedWithTheUsageAndChangesNothing) {
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna"}, "GlobalKey-1234\nsecret-anna\n\n").exitCode, 0);
    const std::string before = quillet::test::TempFolder::Read(Config());
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"add-user", "--config", Config(), "--project", "Office", "--user", "eva", "--no-wirte", "Archive"}, "unknown option '--no-wirte'"},
        {{"add-project", "--config", Config(), "--porject", "Family"}, "unknown option '--porject'"},
        {{"remove-user", "--config", Config(), "--project", "Office", "--user", "anna", "now"}, "unexpected argument 'now'"},
        {{"set-remote-password", "--config", Config(), "--config", Config()}, "--config is given twice"},
        {{"set-password", "--config", Config(), "--project", "Office", "--user"}, "--user needs a value"},
        {{"add-user", "--config", Config(), "--project", "--user", "eva"}, "--project needs a value"},
        {{"vm-preconfig", "--config", Config(), "--outt", data / "vm"}, "unknown option '--outt'"},
        {{"backup", "--config", Config(), "--out", data / "b", "--no-wait"}, "unknown option '--no-wait'"},
        {{"init", "--data", data / "other", "--prot", "1"}, "unknown option '--prot'"},
    };
    for (const auto& k : cases) {
        const AdminResult r = Run(k.args, "password-e\n");
        EXPECT_EQ(r.exitCode, 1) << k.named;
        EXPECT_NE(r.message.find(k.args[0] + ": " + k.named), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("usage:"), std::string::npos) << k.named;
    }
    EXPECT_EQ(quillet::test::TempFolder::Read(Config()), before);
    EXPECT_FALSE(platform::Exists(data / "vm"));
    EXPECT_FALSE(platform::Exists(data / "other"));
    // Asked for, the usage is an answer, not a refusal.
    const AdminResult help = Run({"add-user", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.message.find("--preconfig-out"), std::string::npos);
}

// The file an administrator hands to a second user: how to reach the server, the key, the user's
// password, and not the remote-administration password, which makes its holder the administrator.
TEST_F(AdminCommandsTest, AddUserWritesThatUsersPreConfigurationWithoutTheRemotePassword) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no mode bits: an owner-only file is made by an access list";
#endif
    const struct {
        const char* what;
        const char* listen;
        const char* address;   // --address, "" for none
        bool relay;            // the server registers with a relay
        const char* server;    // in the file; nullptr: refused
        bool direct;           // IsVM: the client connects to Server:ListenPort, not through the relay
    } cases[] = {
        {"its listening address", "192.0.2.10", "", false, "192.0.2.10", true},
        {"the address named", "0.0.0.0", "198.51.100.4", false, "198.51.100.4", true},
        {"through the relay", "0.0.0.0", "", true, "", false},
        {"no address to reach it by", "0.0.0.0", "", false, nullptr, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        quillet::test::TempFolder folder;
        const std::string config = folder / "QuilletServer.xml";
        ASSERT_EQ(Run({"init", "--data", folder.Path(), "--config", config, "--project", "Office", "--user", "anna",
                       "--listen", k.listen, "--port", "50123"},
                      "GlobalKey-1234\nsecret-anna\nremote-secret\n").exitCode, 0);
        if (k.relay) {
            ConfigLoad load = LoadServerConfig(config, site);
            ASSERT_TRUE(load.config);
            load.config->relayAddress = "relay.example.org";
            load.config->relayPort = 50100;
            ASSERT_TRUE(SaveServerConfig(*load.config, config, site));
        }
        const std::string file = folder / "QLT_Office_ben.xml";
        std::vector<std::string> args = {"add-user", "--config", config, "--project", "Office", "--user", "ben",
                                         "--preconfig-out", file};
        if (*k.address) args.insert(args.end(), {"--address", k.address});
        const AdminResult r = Run(args, "secret-ben\n");
        ConfigLoad after = LoadServerConfig(config, site);
        ASSERT_TRUE(after.config);
        if (k.server == nullptr) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.message.find("--address ADDR"), std::string::npos) << r.message;
            EXPECT_FALSE(platform::Exists(file));
            EXPECT_EQ(after.config->FindProject("Office")->FindUser("ben"), nullptr);
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.message;
        EXPECT_NE(r.message.find("wrote '" + file + "'"), std::string::npos) << r.message;
        // What holds for a running server: a reload takes the user.
        EXPECT_NE(r.message.find("SIGHUP"), std::string::npos) << r.message;
        EXPECT_NE(after.config->FindProject("Office")->FindUser("ben"), nullptr);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        const auto read = ReadClientPreConfiguration(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->passwordRemote, "");
        EXPECT_EQ(quillet::test::TempFolder::Read(file).find("remote-secret"), std::string::npos);
        EXPECT_EQ(DecryptText(read->globalKey, site), "GlobalKey-1234");
        EXPECT_EQ(DecryptText(read->userPassword, site), "secret-ben");
        EXPECT_EQ(read->projectName, "Office");
        EXPECT_EQ(read->userName, "ben");
        EXPECT_EQ(read->isVm, k.direct);
        EXPECT_EQ(read->server, k.server);
        EXPECT_EQ(read->listenPort, k.direct ? "50123" : "");
        EXPECT_EQ(read->relayServiceIdentifier, after.config->machineIdentifier);
    }
}

TEST_F(AdminCommandsTest, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "the system's reason is worded by Windows";
#endif
    ASSERT_EQ(Run({"init", "--data", data.Path(), "--project", "Office", "--user", "anna", "--listen", "192.0.2.10",
                   "--port", "50123"},
                  "GlobalKey-1234\nsecret-anna\n\n").exitCode, 0);
    const std::string before = quillet::test::TempFolder::Read(Config());
    const std::string missing = data / "no-such-folder/out.xml";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"vm-preconfig", "--config", Config(), "--out", missing},
          std::vector<std::string>{"add-user", "--config", Config(), "--project", "Office", "--user", "ben",
                                   "--preconfig-out", missing}}) {
        const AdminResult r = Run(args, "secret-ben\n");
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.message.find("cannot write '" + missing + "': No such file or directory"), std::string::npos)
            << r.message;
    }
    // The user whose file could not be written is not added either.
    EXPECT_EQ(quillet::test::TempFolder::Read(Config()), before);
}

}  // namespace
}  // namespace quillet::storage
