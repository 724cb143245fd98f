// The client installation into a private HOME: configuration values, links, the started
// client, and the refusals that keep an existing installation whole.

#include "platform/instance_lock.h"
#include "setup/desktop_entry.h"
#include "setup/setup_texts.h"
#include "setup_fixture.h"
#include "shared/xml_file.h"

#include <sys/stat.h>

namespace quillet::setup::test {
namespace {

class RecordingLog : public InstallLog {
public:
    void AppendLog(const std::string& text) override { text_ += text; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class ClientInstallationTest : public SetupFixture {
protected:
    std::string Value(const InstallPlan& plan, const std::string& section, const std::string& element) {
        CXmlFile file;
        EXPECT_TRUE(file.Load(ClientConfigurationPath(plan.installFolder)));
        return file.GetValue({"QuilletClient_Config", section}, element);
    }
    std::string Lines(std::initializer_list<int> slots) {
        std::string text;
        for (int s : slots) text += messages[s] + "\n";
        return text;
    }
};

TEST_F(ClientInstallationTest, AnInstalledPiClientGetsItsRelayConfigurationLinksAndIsStarted) {
    RecordingClient();
    InstallPlan plan = Plan(InstallMode::Installed, false);
    // What an earlier installation left stays.
    std::filesystem::create_directories(plan.installFolder + "/logs");
    const std::string oldLog = work.Write("home/.local/share/QLT_Client/logs/Client Logbook 2026_11.log", "old");
    ASSERT_EQ(CheckPlan(plan, messages), "");
    RecordingLog log;
    ASSERT_TRUE(RunInstallation(plan, log, messages));

    EXPECT_EQ(plan.installFolder, home + "/.local/share/QLT_Client");
    EXPECT_EQ(Value(plan, "General", "ClientName"), "desk-pc");
    EXPECT_EQ(Value(plan, "General", "ClientIdentifier"), std::string(64, 'C'));
    EXPECT_EQ(DecryptText(Value(plan, "General", "GlobalKey"), site), "FixtureGlobal01");
    EXPECT_EQ(Value(plan, "General", "ServerListenPort"), "0");
    EXPECT_EQ(Value(plan, "General", "ServerAddress"), "unused");
    EXPECT_EQ(Value(plan, "General", "ActivateRelayService"), "true");
    EXPECT_EQ(Value(plan, "General", "RelayServiceIdentifier"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(Value(plan, "Project1", "Projectname"), "Team Files");
    EXPECT_EQ(Value(plan, "Project1", "Rootpath"), work / "synced");
    EXPECT_EQ(Value(plan, "Project1", "Username"), "anna");
    EXPECT_EQ(DecryptText(Value(plan, "Project1", "Userpassword"), site), "anna-pw");
    EXPECT_EQ(Value(plan, "General", "LogLevel"), "Warning");  // the default's other values stay
    struct stat st {};
    ASSERT_EQ(::stat(ClientConfigurationPath(plan.installFolder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TempFolder::Read(oldLog), "old");
    EXPECT_TRUE(std::filesystem::exists(work / "synced/.quillet-folder.svg"));

    const std::string desktop = TempFolder::Read(home + "/Desktop/Quillet.desktop");
    EXPECT_NE(desktop.find("Type=Link"), std::string::npos);
    EXPECT_NE(desktop.find("URL=file://" + work.Path() + "/synced"), std::string::npos);
    const std::string menu = TempFolder::Read(home + "/.local/share/applications/quillet-client.desktop");
    EXPECT_NE(menu.find("Name=Quillet client"), std::string::npos);
    EXPECT_NE(menu.find("Exec=" + programs + "/QuilletClient --base " + plan.installFolder), std::string::npos) << menu;
    EXPECT_EQ(TempFolder::Read(home + "/.config/autostart/quillet-client.desktop"), menu);
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/applications/quillet-server-remote.desktop"));
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/applications/quillet-hashwright.desktop"));

    EXPECT_EQ(log.Text(), messages[390] + "\n\n" + Lines({393, 394, 395, 396}) + messages[398] + "\n \n" +
                              messages[401] + "\n \n" + messages[399] + "\n \n" + messages[407] + "\n \n" +
                              messages[405] + "\n \n" + messages[402] + "\n \n");
    EXPECT_EQ(StartedWith(), "--base\n" + plan.installFolder + "\n");
    // Not on the terminal that ran the setup: beside the client's logs.
    EXPECT_EQ(TempFolder::Read(plan.installFolder + "/logs/QuilletClient.out"), "client says hello\n");
}

TEST_F(ClientInstallationTest, APortableVmClientConnectsDirectlyAndGetsNoMenuEntries) {
    InstallPlan plan = Plan(InstallMode::Portable, true);
    plan.startClient = false;
    RecordingLog log;
    ASSERT_TRUE(RunInstallation(plan, log, messages));
    EXPECT_EQ(Value(plan, "General", "ServerAddress"), "127.0.0.1");
    EXPECT_EQ(Value(plan, "General", "ServerListenPort"), "50123");
    EXPECT_EQ(Value(plan, "General", "ActivateRelayService"), "false");
    EXPECT_EQ(Value(plan, "General", "RelayServiceIdentifier"), "unused");
    EXPECT_TRUE(std::filesystem::exists(programs + "/Config/QuilletClient.xml"));
    EXPECT_TRUE(std::filesystem::exists(home + "/Desktop/Quillet.desktop"));
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/applications"));
    EXPECT_NE(log.Text().find(messages[400]), std::string::npos);
    EXPECT_EQ(log.Text().find(messages[405]), std::string::npos);
}

TEST_F(ClientInstallationTest, TheDesktopFolderComesFromTheUserDirectories) {
    std::filesystem::create_directories(home + "/.config");
    work.Write("home/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(UserLinkFolders().desktop, home + "/Schreibtisch");
    EXPECT_EQ(DesktopFolder("XDG_DESKTOP_DIR=\"$HOME/\"\n", "/h"), "/h/Desktop");
    EXPECT_EQ(DesktopFolder("XDG_DESKTOP_DIR=\"relative\"\n", "/h"), "/h/Desktop");
}

TEST_F(ClientInstallationTest, PlansThatWouldHarmAnInstallationAreRefused) {
    const std::string refused = TextOf(messages, SetupText::RootFolderRefused);
    struct Case {
        const char* name;
        InstallMode mode;
        std::string root;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"root is /", InstallMode::Installed, "/", refused},
        {"root is the home folder", InstallMode::Installed, home, refused},
        {"root is the home folder, spelt longer", InstallMode::Installed, home + "/./x/..", refused},
        {"root is the installation folder", InstallMode::Portable, programs, refused},
        {"root inside the installation folder", InstallMode::Installed, home + "/.local/share/QLT_Client/files", refused},
        {"root beside it", InstallMode::Installed, home + "/.local/share/QLT_Client2", ""},
        {"empty root", InstallMode::Installed, "", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallPlan plan = Plan(c.mode, false);
        plan.rootFolder = c.root;
        EXPECT_EQ(CheckPlan(plan, messages), c.message);
    }
    // An existing configuration in the target of the mode in use.
    InstallPlan plan = Plan(InstallMode::Portable, false);
    std::filesystem::create_directories(programs + "/Config");
    work.Write("programs/Config/QuilletClient.xml", "<QuilletClient_Config/>");
    EXPECT_EQ(CheckPlan(plan, messages), messages[213]);
    EXPECT_EQ(CheckPlan(Plan(InstallMode::Installed, false), messages), "");
}

TEST_F(ClientInstallationTest, ARunningClientOfTheTargetIsNotInstalledOver) {
    InstallPlan plan = Plan(InstallMode::Installed, false);
    std::filesystem::create_directories(plan.installFolder);
    auto lock = platform::InstanceLock::TryAcquire(plan.installFolder + "/QLTClient");
    ASSERT_TRUE(lock);
    EXPECT_EQ(CheckPlan(plan, messages), TextOf(messages, SetupText::ClientRunning));
    lock.reset();
    EXPECT_EQ(CheckPlan(plan, messages), "");
}

TEST_F(ClientInstallationTest, ADefaultWithoutAnElementWritesNoConfigurationAndStartsNothing) {
    RecordingClient();
    std::string text = TempFolder::Read(programs + "/config/QuilletClient_default.xml");
    const std::size_t at = text.find("<RelayServiceIdentifier>");
    text.erase(at, text.find('\n', at) - at);
    work.Write("programs/config/QuilletClient_default.xml", text);
    InstallPlan plan = Plan(InstallMode::Installed, true);
    RecordingLog log;
    EXPECT_FALSE(RunInstallation(plan, log, messages));
    EXPECT_FALSE(std::filesystem::exists(ClientConfigurationPath(plan.installFolder)));
    EXPECT_EQ(log.Text(), messages[390] + "\n\n" + Lines({393, 394, 395, 396, 408}));
    EXPECT_FALSE(std::filesystem::exists(home + "/Desktop"));
    EXPECT_FALSE(std::filesystem::exists(programs + "/started"));
    // The next try is not stopped as "already configured".
    EXPECT_EQ(CheckPlan(plan, messages), "");
}

TEST(DesktopEntryTest, ExecArgumentsAreQuotedAsTheEntryRulesAsk) {
    EXPECT_EQ(ExecLine({"/opt/q/QuilletClient", "--base", "/home/a/QLT Client"}),
              "/opt/q/QuilletClient --base \"/home/a/QLT Client\"");
    EXPECT_EQ(ExecLine({"/p", "a\"b$c`d\\e", "100%"}), "/p \"a\\\"b\\$c\\`d\\\\e\" 100%%");
    EXPECT_EQ(ExecLine({"/p", "line\nbreak"}), "");
    // In the file a backslash is escaped once more.
    EXPECT_NE(ApplicationEntry("n", "c", {"/p", "x\\y"}, "/w").text.find("\nExec=/p \"x\\\\\\\\y\"\n"),
              std::string::npos);
}

}  // namespace
}  // namespace quillet::setup::test
