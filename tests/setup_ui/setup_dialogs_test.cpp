// The setup's dialogs offscreen with the scripted prompter and a shortened Timing, against an
// in-process storage server in its fresh state and a real QuilletWeb with the test CA: the
// first configuration of a VM and of a Pi, the client installation, the QR code, the WLAN file
// and the user-management address.

#include "platform/environment.h"
#include "services/web/web_service.h"
#include "setup/dialogs/connection_dialog.h"
#include "setup/dialogs/discovery_dialog.h"
#include "setup/dialogs/first_project_dialog.h"
#include "setup/dialogs/install_dialog.h"
#include "setup/dialogs/install_job.h"
#include "setup/dialogs/main_dialog.h"
#include "setup/dialogs/server_kind_dialog.h"
#include "setup/dialogs/setup_templates.h"
#include "setup/dialogs/wlan_dialog.h"
#include "setup/setup_slots.h"
#include "shared/vm_pre_configuration.h"
#include "shared/xml_file.h"
#include "tests/integration/relay_fixture.h"
#include "tests/ui/qt_test_application.h"
#include "ui/scripted_prompter.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillet::setup {
namespace {

using quillet::test::TempFolder;
namespace fs = std::filesystem;

constexpr DiscoveryKey kDiscovery = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

class SetupDialogsTest : public storage::test::ServerFixture {
protected:
    SetupDialogsTest() {
        quillet::test::TestApplication();
        timing.setupTickMs = 1;
        home = work / "home";
        programs = work / "programs";
        bin = work / "bin";
        for (const std::string& f : {home, programs + "/config", bin}) fs::create_directories(f);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        const char* path = std::getenv("PATH");
        originalPath = path ? path : "";
        ::setenv("PATH", (bin + ":" + originalPath).c_str(), 1);
        for (const char* name : {"config/QuilletClient_default.xml", "config/QuilletSetup.xml"})
            fs::copy_file(std::string(QUILLET_SOURCE_DIR) + "/" + name, programs + "/" + name);
        // The desktop's opener and the client only record how they were started.
        Recorder(bin + "/xdg-open", work / "opened");
        Recorder(programs + "/QuilletClient", work / "started");
    }
    ~SetupDialogsTest() override {
        session.reset();
        ::setenv("PATH", originalPath.c_str(), 1);
    }

    static void Recorder(const std::string& path, const std::string& record) {
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << ".tmp'\nmv '" << record
                            << ".tmp' '" << record << "'\n";
        ::chmod(path.c_str(), 0700);
    }
    static std::string Recorded(const std::string& path) {
        for (int i = 0; i < 500 && !fs::exists(path); ++i) QTest::qWait(20);
        return TempFolder::Read(path);
    }

    void StartWeb(std::vector<web::DiscoveredServer> discovered, std::string version = "6.21") {
        const auto& certs = integration::test::TestCertificates::Get();
        ASSERT_TRUE(certs.ok);
        web::WebConfig config;
        config.port = 0;
        config.certificate = certs.certFile;
        config.privateKey = certs.keyFile;
        config.dataFolder = webData.Path();
        config.appVersion = std::move(version);
        config.discoveryKeyHex = "00112233445566778899aabbccddeeff";
        config.discovered = std::move(discovered);
        config.emails.push_back({"0123456789abcdef0123456789abcdef", "owner@example.org"});
        web = std::make_unique<web::WebService>(config, site.discoveryMask);
        std::string error;
        ASSERT_TRUE(web->Start(error)) << error;
        vendorSite = site;
        vendorSite.webServiceUrl = "https://127.0.0.1:" + std::to_string(web->Port());
        vendorSite.caBundle = certs.caFile;
    }
    SetupSession& Session() {
        if (!session)
            session = std::make_unique<SetupSession>(messages, site, timing, prompter,
                                                     protocol::VendorWebFetch(vendorSite), programs, work.Path(), install);
        return *session;
    }
    template <class Dialog>
    static void WaitFor(const Dialog& d) {
        ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.Working(); }, 20000));
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& r : prompter.Asked())
            if (r.kind == ui::PromptRecord::Kind::Message) texts.push_back(r.message.text);
        return texts;
    }
    // A Pi's pre-configuration file: key 0123456789ABCDEF, identifier of 32 "I", password "pwd".
    std::string PreConfigurationFile(const std::string& name, const std::string& serverAddress,
                                     const std::string& project, const std::string& user) {
        ClientPreConfiguration v;
        v.server = serverAddress;
        v.listenPort = "50000";
        v.wwwPort = "80";
        v.globalKey = EncryptText("0123456789ABCDEF", site);
        v.relayServiceIdentifier = std::string(32, 'I');
        v.projectName = project;
        v.userName = user;
        v.userPassword = EncryptText("pwd", site);
        const std::string path = work / name;
        EXPECT_TRUE(WriteClientPreConfiguration(path, v));
        return path;
    }
    bool WasTold(int slot) const {
        const auto t = Told();
        return std::find(t.begin(), t.end(), messages[slot]) != t.end();
    }

    // The whole first configuration from the discovery step on: the project, the ticks, the file.
    void ConfigureFirstProject(const std::string& preconfig) {
        CServerRaspiDialog first(Session());
        WaitFor(first);
        EXPECT_EQ(first.AdminEmail(), "owner@example.org");
        first.SetControlText(kProjectEdit, "  My Project ");
        first.SetControlText(kUserEdit, "Anna Lee");
        first.SetControlText(kPasswordEdit, "anna-pw");
        prompter.QueuePath(preconfig);
        first.SendCommand(kFirstProjectContinue);
        EXPECT_TRUE(first.Busy());
        EXPECT_EQ(first.ControlText(kFirstProjectContinue), messages[slot::kWait]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return WasTold(slot::kDataTransmitted) && !first.Busy(); }, 20000));
        EXPECT_EQ(first.Next(), Step::Main);
        EXPECT_EQ(prompter.Asked().back().kind, ui::PromptRecord::Kind::Message);
        bool proposed = false;
        for (const auto& r : prompter.Asked())
            proposed |= r.kind == ui::PromptRecord::Kind::SaveFile && r.file.initialPath == "QLT_My_Project_Anna_Lee.xml";
        EXPECT_TRUE(proposed);
    }

    MessageTable messages = [] {
        MessageTable m;
        LoadMessageTable(m, 0x0409);
        return m;
    }();
    ui::ScriptedPrompter prompter;
    InstallJob install;
    TempFolder work, webData;
    std::string home, programs, bin, originalPath;
    std::unique_ptr<web::WebService> web;
    // Until a test starts its own service, the vendor's address leads nowhere on this machine.
    SiteSettings vendorSite = [] {
        SiteSettings s = SiteSettings::BuiltIn();
        s.webServiceUrl = "https://127.0.0.1:1";
        return s;
    }();
    std::unique_ptr<SetupSession> session;
};

TEST_F(SetupDialogsTest, TheMainDialogOpensFreshEachTimeAndLeadsToTheSteps) {
    StartWeb({}, "6.22");
    CQuilletSetupDlg first(Session());
    const std::string id1 = Session().clientIdentifier;
    EXPECT_EQ(first.SelectedTask(), 0);
    EXPECT_EQ(first.ControlText(kVersionField), "V 6.21");
    EXPECT_EQ(first.WindowText(), "Quillet - Setup");
    EXPECT_FALSE(first.Control(kManualButton)->isVisibleTo(&first));
    WaitFor(first);
    EXPECT_TRUE(WasTold(slot::kNewVersion));
    first.SendCommand(kMainContinue);
    EXPECT_EQ(first.Next(), Step::ServerKind);

    CQuilletSetupDlg second(Session());
    EXPECT_EQ(Session().clientIdentifier.size(), 64u);
    EXPECT_NE(Session().clientIdentifier, id1);
    EXPECT_EQ(Session().mode, InstallMode::Installed);
    WaitFor(second);
    second.SendCommand(kMainQuit);
    EXPECT_EQ(second.Next(), Step::End);
}

TEST_F(SetupDialogsTest, AVmIsConfiguredThroughTheDialogsAndRefusedOnceSetUp) {
    StartServer(FreshConfig());
    StartWeb({});
    VmPreConfiguration vm{"127.0.0.1", server->Port(), 8080, "0123456789abcdef0123456789abcdef", ""};
    vm.keyHex = VmKeyText("00112233445566778899aabbccddeeff", vm.identifier, site);
    const std::string vmFile = work.Write("server.vm", VmPreConfigurationText(vm));
    const std::string badFile = work.Write("bad.xml", VmPreConfigurationText({"h", 1, 1, std::string(31, 'x'), vm.keyHex}));

    CRaspi_VM_Dialog kind(Session());
    prompter.QueuePath(badFile);
    kind.OnVm();
    EXPECT_TRUE(WasTold(slot::kInvalidVmConfiguration));
    EXPECT_FALSE(kind.Working());  // no network for a bad file
    // The picker's first filter shows VM files as the vendor ships them, and XML files.
    ui::FileRequest picker;
    for (const ui::PromptRecord& r : prompter.Asked())
        if (r.kind == ui::PromptRecord::Kind::OpenFile) picker = r.file;
    ASSERT_FALSE(picker.filters.empty());
    const QStringList patterns = QString::fromStdString(picker.filters[0].patterns).split(';');
    EXPECT_TRUE(QDir::match(patterns, QStringLiteral("server.vm")));
    EXPECT_TRUE(QDir::match(patterns, QStringLiteral("vm.xml")));
    prompter.QueuePath(vmFile);
    kind.OnVm();
    WaitFor(kind);
    ASSERT_EQ(kind.Next(), Step::Discovery);
    ASSERT_TRUE(Session().server);
    EXPECT_TRUE(Session().server->isVm);
    EXPECT_EQ(Session().server->discoveryKey, kDiscovery);

    CRaspiDialog discovery(Session());
    EXPECT_NE(discovery.ControlText(kDiscoveryStatus).find(messages[slot::kServerFound]), std::string::npos);
    discovery.OnContinue();
    WaitFor(discovery);
    ASSERT_EQ(discovery.Next(), Step::FirstProject);
    EXPECT_EQ(Session().secrets.remotePassword, "first-remote");

    const std::string preconfig = work / "QLT.xml";
    ConfigureFirstProject(preconfig);
    const auto file = ReadClientPreConfiguration(preconfig);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isVm);
    EXPECT_EQ(file->wwwPort, "8080");
    EXPECT_EQ(file->projectName, "My Project");
    const auto stored = storage::LoadServerConfig(configPath, site);
    EXPECT_TRUE(stored.config->setUp);
    EXPECT_EQ(stored.config->adminEmail, "owner@example.org");

    // Once set up, the server refuses its global key as a set-up server does (EE EE): the
    // wizard says so instead of "Cannot read global key".
    CRaspiDialog again(Session());
    again.OnContinue();
    WaitFor(again);
    EXPECT_NE(again.Next(), Step::FirstProject);
    EXPECT_TRUE(WasTold(slot::kAlreadySetUp));
    EXPECT_FALSE(WasTold(slot::kCannotReadGlobalKey));
}

TEST_F(SetupDialogsTest, APiIsFoundPastADeadEntryOfTheDiscoveryList) {
    StartServer(FreshConfig());
    // The first entry does not answer: a port nothing listens on.
    StartWeb({{"127.0.0.1", "1"}, {"127.0.0.1", std::to_string(server->Port())}});
    CConnectionDialog connection(Session());
    connection.SendCommand(kCableButton);
    EXPECT_EQ(connection.Next(), Step::Discovery);
    CRaspiDialog discovery(Session());
    EXPECT_FALSE(discovery.Control(kDiscoveryContinue)->isEnabled());
    WaitFor(discovery);
    ASSERT_TRUE(Session().server);
    EXPECT_EQ(Session().server->port, server->Port());
    EXPECT_TRUE(discovery.Control(kDiscoveryContinue)->isEnabled());
    discovery.OnContinue();
    WaitFor(discovery);
    ASSERT_EQ(discovery.Next(), Step::FirstProject);
    const std::string preconfig = work / "pi.xml";
    ConfigureFirstProject(preconfig);
    const auto file = ReadClientPreConfiguration(preconfig);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isVm);
    EXPECT_EQ(file->wwwPort, "80");
    EXPECT_EQ(file->relayServiceIdentifier, "0123456789abcdef0123456789abcdef");
}

TEST_F(SetupDialogsTest, TheFirstProjectStepLeavesASetUpServerAndGivesUpAfterTwelveTries) {
    StartServer();  // set up already
    StartWeb({});
    Session().server = FoundServer{"127.0.0.1", server->Port(), kDiscovery, false, "80"};
    Session().secrets.globalKey = storage::test::kGlobalKey;
    CServerRaspiDialog refused(Session());
    WaitFor(refused);
    EXPECT_TRUE(WasTold(slot::kAlreadySetUp));
    EXPECT_EQ(refused.Next(), Step::Main);

    // Nothing listens on port 1: every connect try fails at once.
    Session().server->port = 1;
    CServerRaspiDialog unreachable(Session());
    WaitFor(unreachable);
    unreachable.SetControlText(kProjectEdit, "P");
    unreachable.SetControlText(kUserEdit, "u");
    unreachable.SetControlText(kPasswordEdit, "pw");
    unreachable.SendCommand(kFirstProjectContinue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WasTold(slot::kUnableToConnect); }, 20000));
    EXPECT_FALSE(unreachable.Busy());
    EXPECT_EQ(unreachable.ControlText(kFirstProjectContinue), messages[slot::kContinue]);
    for (const auto& r : prompter.Asked()) EXPECT_NE(r.kind, ui::PromptRecord::Kind::SaveFile);
}

TEST_F(SetupDialogsTest, TheServerUpdateTaskOrdersTheUpdateOfAnOlderServer) {
    storage::ServerConfig config = BaseConfig();
    config.updateCommand = {"true"};
    StartServer(config);
    StartWeb({}, "6.22");
    ClientPreConfiguration v;
    v.server = "127.0.0.1";
    v.listenPort = std::to_string(server->Port());
    v.globalKey = EncryptText(storage::test::kGlobalKey, site);
    const std::string preconfig = work / "update.xml";
    ASSERT_TRUE(WriteClientPreConfiguration(preconfig, v));
    CQuilletSetupDlg main(Session());
    WaitFor(main);
    main.SelectTask(3);
    prompter.QueuePath(preconfig);
    main.SendCommand(kMainContinue);
    WaitFor(main);
    EXPECT_TRUE(WasTold(slot::kStartingUpdate));
    EXPECT_FALSE(WasTold(slot::kFailedToSetUpUpdate));
    // Without a file the task fails as a whole.
    prompter.QueuePath(std::nullopt);
    main.SendCommand(kMainContinue);
    EXPECT_TRUE(WasTold(slot::kFailedToSetUpUpdate));
}

TEST_F(SetupDialogsTest, NoServerInTheListDisablesContinue) {
    StartWeb({});
    CRaspiDialog discovery(Session());
    WaitFor(discovery);
    EXPECT_EQ(discovery.ControlText(kDiscoveryStatus), messages[slot::kNoServerFound]);
    EXPECT_FALSE(discovery.Control(kDiscoveryContinue)->isEnabled());
}

TEST_F(SetupDialogsTest, TheWindowsClientIsInstalledFromThePreConfigurationFile) {
    const std::string preconfig = PreConfigurationFile("client.xml", "127.0.0.1", "Office", "anna");
    CQuilletSetupDlg main(Session());
    WaitFor(main);
    main.SelectTask(1);
    prompter.QueuePath(preconfig);
    prompter.QueuePath(work / "synced");
    main.SendCommand(kMainContinue);
    ASSERT_EQ(main.Next(), Step::Install);

    CInstallDialog installing(Session());
    ASSERT_TRUE(QTest::qWaitFor([&] { return installing.Finished(); }, 20000));
    EXPECT_EQ(installing.ControlText(kInstallButton), messages[slot::kDone]);
    const std::string installLog = installing.ControlAs<QTextEdit>(kInstallLog)->toPlainText().toStdString();
    EXPECT_NE(installLog.find(messages[slot::kInstallCompleted]), std::string::npos) << installLog;
    const std::string clientBase = home + "/.local/share/QLT_Client";
    EXPECT_EQ(Recorded(work / "started"), "--base\n" + clientBase + "\n");
    CXmlFile config;
    ASSERT_TRUE(config.Load(clientBase + "/Config/QuilletClient.xml"));
    EXPECT_EQ(config.GetValue({"QuilletClient_Config", "General"}, "ClientName"), platform::HostName());
    EXPECT_EQ(config.GetValue({"QuilletClient_Config", "General"}, "ClientIdentifier"), Session().clientIdentifier);
    EXPECT_TRUE(fs::exists(home + "/.config/autostart/quillet-client.desktop"));

    // The next run stops at the existing installation.
    CQuilletSetupDlg next(Session());
    WaitFor(next);
    next.SelectTask(1);
    next.SendCommand(kMainContinue);
    EXPECT_TRUE(WasTold(slot::kClientAlreadyConfigured));
}

TEST_F(SetupDialogsTest, TheInstallationLogKeepsItsLastFiveHundredLines) {
    CInstallDialog installing(Session());  // an empty plan: the run fails at its first folder
    ASSERT_TRUE(QTest::qWaitFor([&] { return installing.Finished(); }, 20000));
    for (int i = 0; i < 600; ++i) installing.AppendLog("line " + std::to_string(i) + "\n");
    const QString shown = installing.ControlAs<QTextEdit>(kInstallLog)->toPlainText();
    EXPECT_LE(installing.ControlAs<QTextEdit>(kInstallLog)->document()->blockCount(), CInstallDialog::kMaxLogLines + 1);
    EXPECT_TRUE(shown.contains("line 599"));
    EXPECT_FALSE(shown.contains("line 0\n"));
}

TEST_F(SetupDialogsTest, TheAndroidCodeDecodesToThePayloadAndTheUserPageOpensInTheBrowser) {
    const std::string preconfig = PreConfigurationFile("android.xml", "192.168.1.7", "Team Files", "bob");
    CQuilletSetupDlg main(Session());
    WaitFor(main);
    main.SelectTask(2);
    prompter.QueuePath(preconfig);
    main.SendCommand(kMainContinue);
    const std::string picture = work / "AndroidClient.svg";
    EXPECT_EQ(Recorded(work / "opened"), picture + "\n");
    fs::remove(work / "opened");

    QSvgRenderer renderer(QString::fromStdString(picture));
    ASSERT_TRUE(renderer.isValid());
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(work / "code.png")));
    const auto decoded = platform::RunAndReadOutput({"zbarimg", "--quiet", "--raw", work / "code.png"}, 4096, 30000);
    ASSERT_TRUE(decoded) << "zbarimg could not read the code";
    EXPECT_EQ(*decoded, "0123456789ABCDEF;" + std::string(32, 'I') + ";Team Files;bob;pwd;\n");

    main.SelectTask(4);
    prompter.QueuePath(preconfig);
    main.SendCommand(kMainContinue);
    EXPECT_EQ(Recorded(work / "opened"), "http://192.168.1.7:80/qlt/user/index.php?id=" + std::string(32, 'I') +
                                             "&project=Team%20Files&user=bob&pw=" + HashPassword("pwd", site) +
                                             "&vm=false&webport=80&server=192.168.1.7&port=50000\n");
}

TEST_F(SetupDialogsTest, TheWlanFileGetsTheListedNetworkAndTheDiscoveryFollows) {
    std::ofstream(bin + "/nmcli") << "#!/bin/sh\nprintf 'Home\\nHome\\nsay \"hi\"\\nCafe\\\\:Bar\\n'\n";
    ::chmod((bin + "/nmcli").c_str(), 0700);
    CWlanDialog wlan(Session());
    WaitFor(wlan);
    EXPECT_EQ(wlan.Networks(), (std::vector<std::string>{"Home", "Home", "say \"hi\"", "Cafe:Bar"}));
    wlan.ControlAs<QComboBox>(kSsidCombo)->setCurrentIndex(2);
    wlan.SetControlText(kPassphraseEdit, "  secret-phrase ");
    const std::string stick = work / "stick";
    fs::create_directories(stick);
    prompter.QueuePath(stick);
    wlan.SendCommand(kWlanContinue);
    EXPECT_EQ(wlan.Next(), Step::Discovery);
    const std::string text = TempFolder::Read(stick + "/wpa.conf");
    EXPECT_NE(text.find("\r\n\tssid=7361792022686922\r\n\tpsk=\"secret-phrase\"\r\n"), std::string::npos) << text;

    // No nmcli: the message, and a typed name still works.
    fs::remove(bin + "/nmcli");
    ::setenv("PATH", bin.c_str(), 1);
    CWlanDialog none(Session());
    WaitFor(none);
    EXPECT_TRUE(WasTold(slot::kNoWifiFound));
    none.ControlAs<QComboBox>(kSsidCombo)->setEditText("Typed");
    none.SetControlText(kPassphraseEdit, "short");
    none.SendCommand(kWlanContinue);
    EXPECT_NE(none.Next(), Step::Discovery);
}

}  // namespace
}  // namespace quillet::setup
