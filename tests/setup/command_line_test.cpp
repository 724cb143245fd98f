// The command-line forms end to end: a QuilletServer process in its fresh state gets its first
// configuration (as a VM from the file it writes itself, or as a Pi whose key the vendor service
// lists), a client is installed from the pre-configuration file written, and a real
// QuilletClient --once of that installation syncs with the server.

#include "platform/environment.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "services/web/web_service.h"
#include "setup/command_line.h"
#include "setup_command.h"
#include "shared/client_pre_configuration.h"
#include "shared/xml_file.h"
#include "tests/integration/relay_fixture.h"
#include "tests/integration/sync_fixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace quillet::setup {
namespace {

using integration::RunResult;
using quillet::test::TempFolder;
namespace fs = std::filesystem;

class SetupCommandLineTest : public integration::SyncFixture {
protected:
    SetupCommandLineTest() {
        LoadMessageTable(messages, 0x0409);
        portInConfigFile = true;  // vm-preconfig reads the port from the server's file
        timing.setupConnectPauseMs = 1;
        timing.setupShortReplyMs = 3000;
        timing.setupReplyMs = 3000;
        // Installed mode writes below HOME: a private one, also for the programs started.
        const std::string home = work / "home";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }

    storage::ServerConfig ServerSettings() override { return test::Fresh(SyncFixture::ServerSettings()); }

    test::SetupOutcome RunSetup(const std::vector<std::string>& arguments, const std::string& input = "",
                                protocol::WebBodyFetch vendor = {}) {
        return test::RunSetupCommand(arguments, input, site, timing, std::move(vendor));
    }
    int Server(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{std::string(QUILLET_BIN_DIR) + "/QuilletServer"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto child = platform::ChildProcess::Start(all, work / "admin.out", environment);
        return child ? child->Wait(30000).value_or(-1) : -1;
    }
    std::string ServerConfigPath() { return work / "server/QuilletServer.xml"; }

    MessageTable messages;
    protocol::Timing timing;
};

TEST_F(SetupCommandLineTest, AVmIsConfiguredFromItsFileAndAPortableClientSyncsWithIt) {
    StartServer();
    ASSERT_EQ(Server({"vm-preconfig", "--config", ServerConfigPath(), "--out", work / "vm.xml", "--www-port", "8080"}), 0)
        << TempFolder::Read(work / "admin.out");
    const std::string preconfig = work / "QLT_Demo_anna.xml";
    const test::SetupOutcome first = RunSetup({"first-config", "--preconfig-out", preconfig, "--vm-file", work / "vm.xml",
                                 "--project", " Demo ", "--user", "anna", "--email", "admin@example.org"},
                                " secret-a \n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find(messages[255]), std::string::npos);

    const auto file = ReadClientPreConfiguration(preconfig);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->server, "127.0.0.1");
    EXPECT_EQ(file->listenPort, std::to_string(port));
    EXPECT_EQ(DecryptText(file->globalKey, site), integration::kGlobalKey);
    EXPECT_EQ(DecryptText(file->passwordRemote, site), "first-remote");
    EXPECT_TRUE(file->isVm);
    EXPECT_EQ(file->wwwPort, "8080");
    EXPECT_EQ(file->relayServiceIdentifier, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(file->projectName, "Demo");
    EXPECT_EQ(DecryptText(file->userPassword, site), "secret-a");

    // Once set up, the server tells its secrets no more, and the refusal is told as what it means.
    const test::SetupOutcome again = RunSetup({"first-config", "--preconfig-out", work / "again.xml", "--vm-file", work / "vm.xml",
                                 "--project", "Other", "--user", "eve"},
                                "pw\n");
    EXPECT_EQ(again.exitCode, kExitFailed);
    EXPECT_NE(again.err.find(messages[171]), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find(messages[181]), std::string::npos) << again.err;
    EXPECT_FALSE(fs::exists(work / "again.xml"));

    const test::SetupOutcome install = RunSetup({"install", "--preconfig", preconfig, "--root", a.root, "--portable", a.base,
                                   "--no-start"});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_NE(install.out.find(messages[402]), std::string::npos) << install.out;
    Put(a.root, "plan.txt", "from the installed client", 1700000000);
    const RunResult run = RunOnce(a, /*keepConfig=*/true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TempFolder::Read(ServerRoot() + "/plan.txt"), "from the installed client");

    // The client is named after this machine for people, while the server tells PCs apart by
    // the identifier the login carries.
    CXmlFile installed;
    ASSERT_TRUE(installed.Load(a.base + "/Config/QuilletClient.xml"));
    const std::string host = platform::HostName();
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(installed.GetValue({"QuilletClient_Config", "General"}, "ClientName"), host);
    const std::string identifier = installed.GetValue({"QuilletClient_Config", "General"}, "ClientIdentifier");
    EXPECT_TRUE(std::regex_match(identifier, std::regex("[0-9A-F]{64}"))) << identifier;
    std::string serverLogs;
    for (const auto& entry : fs::directory_iterator(work / "server/logs")) serverLogs += TempFolder::Read(entry.path());
    EXPECT_NE(serverLogs.find("(" + identifier + ") logged in"), std::string::npos) << serverLogs;
    // A version changed on both sides is kept under the client's name, not its identifier.
    Put(a.root, "plan.txt", "changed on this PC", 1700000100);
    Put(ServerRoot(), "plan.txt", "changed on the server", 1700000200);
    const RunResult conflict = RunOnce(a, /*keepConfig=*/true);
    ASSERT_EQ(conflict.exitCode, 0) << conflict.output;
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(a.root))
        if (entry.path().filename().string().find("(conflict ") != std::string::npos) copies.push_back(entry.path().filename());
    ASSERT_EQ(copies.size(), 1u) << conflict.output;
    EXPECT_NE(copies[0].find(" " + host + ").txt"), std::string::npos) << copies[0];
    EXPECT_EQ(copies[0].find(identifier.substr(0, 8)), std::string::npos) << copies[0];

    // A second installation into the same place stops at the existing configuration.
    const test::SetupOutcome twice = RunSetup({"install", "--preconfig", preconfig, "--root", a.root, "--portable", a.base,
                                 "--no-start"});
    EXPECT_EQ(twice.exitCode, kExitFailed);
    EXPECT_NE(twice.err.find(messages[213]), std::string::npos);
}

TEST_F(SetupCommandLineTest, APiIsKeyedFromTheDiscoveryListAndItsClientIsConfiguredForTheRelay) {
    const integration::test::TestCertificates& certs = integration::test::TestCertificates::Get();
    ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
    StartServer();
    TempFolder webData;
    web::WebConfig config;
    config.port = 0;
    config.certificate = certs.certFile;
    config.privateKey = certs.keyFile;
    config.dataFolder = webData.Path();
    config.discoveryKeyHex = ServerSettings().discoveryKeyHex;
    config.emails.push_back({"0123456789abcdef0123456789abcdef", "owner@example.org"});
    web::WebService service(config, site.discoveryMask);
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    SiteSettings vendorSite = site;
    vendorSite.webServiceUrl = "https://127.0.0.1:" + std::to_string(service.Port());
    vendorSite.caBundle = certs.caFile;

    const std::string preconfig = work / "pi.xml";
    const test::SetupOutcome first = RunSetup({"first-config", "--preconfig-out", preconfig, "--server",
                                 "127.0.0.1:" + std::to_string(port), "--project", "Demo", "--user", "anna"},
                                "secret-a\n", protocol::VendorWebFetch(vendorSite));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto file = ReadClientPreConfiguration(preconfig);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isVm);
    EXPECT_EQ(file->wwwPort, "80");
    const auto stored = storage::LoadServerConfig(ServerConfigPath(), site);
    ASSERT_TRUE(stored.config) << stored.error;
    EXPECT_TRUE(stored.config->setUp);
    EXPECT_EQ(stored.config->adminEmail, "owner@example.org");

    const test::SetupOutcome install = RunSetup({"install", "--preconfig", preconfig, "--root", a.root, "--no-start"});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    CXmlFile client;
    ASSERT_TRUE(client.Load(work / "home/.local/share/QLT_Client/Config/QuilletClient.xml"));
    EXPECT_EQ(client.GetValue({"QuilletClient_Config", "General"}, "ActivateRelayService"), "true");
    EXPECT_EQ(client.GetValue({"QuilletClient_Config", "General"}, "RelayServiceIdentifier"),
              "0123456789abcdef0123456789abcdef");
    // No menu entries from the command line.
    EXPECT_FALSE(fs::exists(work / "home/.local/share/applications"));
}

TEST_F(SetupCommandLineTest, BadArgumentsAreUsageErrorsAndHelpSucceeds) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    for (const Case& c : std::vector<Case>{
             {{"--help"}, kExitOk},
             {{"install", "--preconfig", "x"}, kExitUsage},
             {{"install", "--preconfig", "x", "--root"}, kExitUsage},
             {{"install", "--preconfig", "x", "--root", "r", "--password", "p"}, kExitUsage},
             {{"first-config", "--preconfig-out", "f", "--project", "p", "--user", "u"}, kExitUsage},
             {{"first-config", "--preconfig-out", "f", "--server", "h", "--vm-file", "v", "--project", "p", "--user", "u"},
              kExitUsage},
             {{"first-config", "--preconfig-out", "f", "--server", "h:99999", "--project", "p", "--user", "u"},
              kExitUsage},
             {{"install", "--preconfig", work / "missing.xml", "--root", work / "r", "--portable", work / "b"},
              kExitFailed},
             {{"frobnicate"}, kExitUsage},
         }) {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
        EXPECT_EQ(RunSetup(c.arguments).exitCode, c.exitCode);
    }
    // A typo is refused by name, never dropped: --no-strat would start the client after all.
    for (const auto& [arguments, named] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"install", "--preconfig", "x", "--root", "r", "--no-strat"}, "install: unknown option '--no-strat'"},
             {{"install", "--preconfig", "x", "--preconfig", "y", "--root", "r"}, "install: --preconfig is given twice"},
             {{"first-config", "--preconfig-out", "f", "--server", "h", "--project", "p", "--user", "u", "--no-start"},
              "first-config: unknown option '--no-start'"},
         }) {
        const test::SetupOutcome refused = RunSetup(arguments);
        EXPECT_EQ(refused.exitCode, kExitUsage) << named;
        EXPECT_NE(refused.err.find(named), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("Usage:"), std::string::npos) << refused.err;
    }
    auto help = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletSetup", "--help"},
                                              work / "help.out", environment);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->Wait(30000), std::optional<int>(0));
    EXPECT_NE(TempFolder::Read(work / "help.out").find("first-config"), std::string::npos);
}

}  // namespace
}  // namespace quillet::setup
