// The tray client's main dialog on a real client core: the menu, ping, the log and its files, the
// password change up to the server, the daily backup, the update notice, second instance and
// shutdown.

#include "tests/shell/shell_fixture.h"

#include "client/sync/deletion_guard.h"

#include "client/shell/logging_dialog.h"
#include "client/maintenance/settings_backup.h"
#include "client/shell/shell_events.h"
#include "shared/message_table.h"

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

namespace quillet::shell::test {
namespace {

class MainDialogTest : public ShellFixture {};

std::vector<std::string> MenuTexts(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible()) texts.push_back(action->text().toStdString());
    return texts;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST_F(MainDialogTest, MenuHoldsItsCommandsAndShowLoggingTurnsDefaultAfterTheFirstOpening) {
    struct Case {
        std::uint16_t language;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0x0409, {"Synchronise now", "Pause synchronisation", "Show logging", "Ping Server", "Change password",
                  "Restore files...", "Shutdown client"}},
        {0x0407, {"Jetzt synchronisieren", "Synchronisation anhalten", "Protokoll anzeigen", "Ping Server",
                  "Passwort \xC3\xA4ndern", "Dateien wiederherstellen...", "Client beenden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LoadMessageTable(messages, c.language);
        CMainDialog& d = StartClient({.withProject = false});
        EXPECT_EQ(MenuTexts(*d.TrayMenu()), c.texts);
        EXPECT_EQ(d.DefaultMenuAction(), nullptr);
        d.OnTrayRButtonDown(QPoint(200, 200));
        EXPECT_TRUE(d.TrayMenu()->isVisible());
        EXPECT_EQ(d.DefaultMenuAction(), nullptr);  // not bold at the first opening
        d.TrayMenu()->hide();
        ASSERT_NE(d.DefaultMenuAction(), nullptr);
        EXPECT_EQ(d.DefaultMenuAction(), d.MenuAction(kCmdShowLogging));
        EXPECT_EQ(d.WindowText(), "Quillet - Client");
        EXPECT_EQ(d.TrayTooltip().toStdString(), "Quillet - Client");
        dialog.reset();
    }
}

TEST_F(MainDialogTest, PingShowsSuccessAgainstTheServerAndFailureWithoutIt) {
    StartServer();
    CMainDialog& d = StartClient({.withProject = false});
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    d.SendCommand(kCmdPingServer);
    StopServer();
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    d.SendCommand(kCmdPingServer);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Ping Server success", "Ping Server failed"}));
    EXPECT_TRUE(prompter.AllAsScripted());
}

QColor ColourOfLine(const QTextEdit& edit, int line) {
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

TEST_F(MainDialogTest, WindowFiltersByItsLevelWhileTheLogbookKeepsErrorsAndWarnings) {
    CMainDialog& d = StartClient({.logLevel = "Error", .withProject = false});
    sync::ClientCore& c = d.Core();
    c.LogNow(LogLevel::Warning, "warning one");
    c.LogNow(LogLevel::Info, "info one");
    c.LogNow(LogLevel::Error, "error one");
    c.LogNow(LogLevel::Info, "always one", sync::ClientCore::Show::Always);
    d.Logging()->ControlAs<QRadioButton>(kInfoRadio)->click();
    c.LogNow(LogLevel::Info, "info two");

    const std::string window = WindowText();
    EXPECT_TRUE(Contains(window, "Client application starting - V6.21"));
    EXPECT_FALSE(Contains(window, "warning one"));
    EXPECT_FALSE(Contains(window, "info one"));
    EXPECT_TRUE(Contains(window, "27.02.24 12:00:00 - Error: error one"));
    EXPECT_TRUE(Contains(window, "Info: always one"));
    EXPECT_TRUE(Contains(window, "Info: info two"));
    const std::string logbook = Logbook();
    EXPECT_TRUE(Contains(logbook, "27.02.24 12:00:00 - Warning: warning one\r\n"));
    EXPECT_TRUE(Contains(logbook, "Error: error one\r\n"));
    EXPECT_TRUE(Contains(logbook, "Info: always one\r\n"));
    EXPECT_FALSE(Contains(logbook, "info one"));
    EXPECT_FALSE(Contains(logbook, "info two"));

    const QTextEdit& edit = d.Logging()->TextControl();
    ASSERT_EQ(d.Logging()->LineCount(), 4);
    EXPECT_EQ(ColourOfLine(edit, 0), QColor(0, 127, 14));  // the start line
    EXPECT_EQ(ColourOfLine(edit, 1), QColor(255, 0, 0));
    EXPECT_EQ(ColourOfLine(edit, 2), QColor(0, 127, 14));
}

TEST_F(MainDialogTest, WorkerMessagesArriveAsEventsAndStopAtShutdown) {
    CMainDialog& d = StartClient({.logLevel = "Info", .withProject = false});
    auto post = [&d](int number, std::string text, protocol::LogLevel level = protocol::LogLevel::Information) {
        sync::ClientMessage message;
        message.number = number;
        message.record = {std::move(text), level};
        QCoreApplication::postEvent(&d, new ClientMessageEvent(std::move(message)));
    };
    post(sync::kWmUserLogLine, "Deleted local file 'a\\b.txt'");
    post(sync::kWmLogLine, "Download 'b.txt'", protocol::LogLevel::Warning);
    QCoreApplication::processEvents();
    EXPECT_EQ(UserLog(), "27.02.24 12:00:00 - Deleted local file 'a\\b.txt'\r\n");
    EXPECT_TRUE(Contains(WindowText(), "Warning: Download 'b.txt'"));

    prompter.QueueAnswer(ui::MessageAnswer::Yes);
    d.SendCommand(kCmdShutdown);
    post(sync::kWmUserLogLine, "late line");
    QCoreApplication::processEvents();
    EXPECT_FALSE(Contains(UserLog(), "late line"));
    EXPECT_TRUE(Contains(Logbook(), "Warning: Client application terminated\r\n"));
}

TEST_F(MainDialogTest, ATransferReportReachesTheTooltipWhileTheSessionRuns) {
    CMainDialog& d = StartClient({.withProject = false});
    auto post = [&d](protocol::TransferProgress progress) {
        sync::ClientMessage message;
        message.number = sync::kWmTransferProgress;
        message.progress = std::move(progress);
        QCoreApplication::postEvent(&d, new ClientMessageEvent(std::move(message)));
        QCoreApplication::processEvents();
    };
    d.Core().State().syncRunning.store(true);
    d.OnTimer();
    post({"big.bin", protocol::TransferWay::Upload, 1, 45, 100, false});
    EXPECT_EQ(d.TrayTooltip().toStdString(), "Quillet - Client: Synchronising - \xE2\x86\x91 big.bin 45 %");
    post({"big.bin", protocol::TransferWay::Upload, 1, 100, 100, true});
    EXPECT_EQ(d.TrayTooltip().toStdString(), "Quillet - Client: Synchronising");
    d.Core().State().syncRunning.store(false);
    d.OnTimer();
    EXPECT_EQ(d.TrayTooltip().toStdString(), "Quillet - Client");
}

TEST_F(MainDialogTest, ShutdownAnsweredNoKeepsTheClientRunning) {
    CMainDialog& d = StartClient({.withProject = false});
    QSignalSpy finished(&d, &QDialog::finished);
    prompter.QueueAnswer(ui::MessageAnswer::No);
    d.SendCommand(kCmdShutdown);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Do you really want to shutdown the client?"});
    EXPECT_FALSE(d.Ended());
    EXPECT_FALSE(d.Core().State().shared.shutdown.IsSet());
    EXPECT_NE(d.Logging(), nullptr);
    // Closing the main dialog asks the same question.
    prompter.QueueAnswer(ui::MessageAnswer::Yes);
    d.show();
    d.close();
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(d.Core().State().shared.shutdown.IsSet());
    EXPECT_EQ(d.Logging(), nullptr);
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(MainDialogTest, SecondInstanceEndsAtItsFirstTickWithoutDoingAnything) {
    StartClient({.withProject = false});
    auto second = MakeDialog({.withProject = false});
    QSignalSpy finished(second.get(), &QDialog::finished);
    second->Initialise();
    EXPECT_TRUE(second->SecondInstance());
    EXPECT_EQ(finished.count(), 0);
    clock.Set({2024, 2, 28, 0, 0, 1});
    second->OnTimer();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(second->TrayIconShown());
    EXPECT_TRUE(std::filesystem::is_empty(base / "Backup"));
}

TEST_F(MainDialogTest, BackupIsMadeAtTheFirstTickAfterMidnightOnly) {
    clock.Set({2024, 2, 27, 23, 59, 58});  // a Tuesday
    CMainDialog& d = StartClient({.withProject = false});
    d.OnTimer();
    clock.Set({2024, 2, 27, 23, 59, 59});
    d.OnTimer();
    EXPECT_TRUE(std::filesystem::is_empty(base / "Backup"));
    clock.Set({2024, 2, 28, 0, 0, 1});
    d.OnTimer();
    EXPECT_TRUE(std::filesystem::exists(base / "Backup/SettingsBackup_Wed.zip"));
    EXPECT_FALSE(std::filesystem::exists(base / "Backup/SettingsBackup_Tue.zip"));
}

TEST_F(MainDialogTest, NewerPublishedVersionGivesAnAlwaysShownWarningAndAShortBalloon) {
    struct Case {
        const char* published;
        bool notice;
    };
    for (const Case& c : {Case{"6.21", false}, Case{"6.22", true}}) {
        SCOPED_TRACE(c.published);
        std::vector<std::string> asked;
        CMainDialog& d = StartClient({.logLevel = "Error", .port = 1},
                                     [&asked, &c](const std::string& path) -> std::optional<std::string> {
                                         asked.push_back(path);
                                         return std::string(c.published);
                                     });
        d.OnTimer();  // the first tick
        EXPECT_EQ(asked, std::vector<std::string>{"/helper/getappversion.php"});
        EXPECT_EQ(Contains(WindowText(), "Warning: " + messages[51]), c.notice);
        EXPECT_EQ(Contains(Logbook(), "Warning: " + messages[51]), c.notice);
        if (c.notice) {
            EXPECT_EQ(d.Balloon().Text().toStdString(), messages[51]);
            EXPECT_EQ(d.Balloon().Seconds(), 3);
            EXPECT_EQ(d.Balloon().Icon(), BalloonIcon::Error);
        } else {
            EXPECT_EQ(d.Balloon().Text().toStdString(), "Client application starting");
        }
        dialog.reset();
        std::filesystem::remove_all(base / "logs");
    }
}

TEST_F(MainDialogTest, BalloonsStaySilentWhenSwitchedOff) {
    CMainDialog& d = StartClient({.balloons = false, .withProject = false});
    d.OnTimer();
    EXPECT_FALSE(d.Balloon().IsShown());
    EXPECT_TRUE(Contains(Logbook(), "Error: No valid projects found"));
    EXPECT_EQ(d.Status().State(), TrayState::Error);
}

TEST_F(MainDialogTest, PendingPasswordChangeReachesTheServerAtTheNextSession) {
    StartServer();
    CMainDialog& d = StartClient();
    ProjectRecord* project = d.Core().State().projects.at(0).get();
    d.RecordPasswordChange(project, "secret", "first-try");
    d.RecordPasswordChange(project, "secret", "n3w-pass");  // replaces the first
    EXPECT_TRUE(Contains(Logbook(), "Warning: " + messages[319]));
    EXPECT_EQ(d.Balloon().Text().toStdString(), messages[319]);
    EXPECT_EQ(d.Balloon().Icon(), BalloonIcon::Information);

    auto serverHash = [this] { return store->Snapshot().projects.at(0).users.at(0).passwordHash; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverHash() == HashPassword("n3w-pass", site); }, 30000));
    const std::string stored = EncryptText("n3w-pass", site);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Contains(TempFolder::Read(base / "Config/QuilletClient.xml"), stored); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Balloon().Text().toStdString() == messages[320]; }, 10000));
    EXPECT_TRUE(Contains(Logbook(), "Change password, Project 'Office', User name, anna"));
    EXPECT_FALSE(project->IsPasswordChangePending());
}

TEST_F(MainDialogTest, TheConfirmEntryShowsOnlyWhileAGuardHoldsAndConfirmsWhatItHolds) {
    CMainDialog& d = StartClient();
    ProjectRecord* project = d.Core().State().projects.at(0).get();
    QAction* confirm = d.MenuAction(kCmdConfirmDeletions);
    ASSERT_NE(confirm, nullptr);
    d.OnTimer();
    EXPECT_FALSE(confirm->isVisible());
    project->heldDeletions.store(sync::guard::kEmptyRoot);
    d.OnTimer();
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_EQ(confirm->text().toStdString(), "Confirm held deletions");
    d.SendCommand(kCmdConfirmDeletions);
    EXPECT_EQ(project->confirmedDeletions.load(), sync::guard::kEmptyRoot | sync::guard::kLargeDeletion);
    project->heldDeletions.store(0);
    d.OnTimer();
    EXPECT_FALSE(confirm->isVisible());
}

TEST_F(MainDialogTest, PauseAndResumeFromTheTrayAndPausedIsItsOwnStateInBothLanguages) {
    const struct {
        std::uint16_t language;
        std::string pause, resume, tooltip;
    } cases[] = {
        {0x0409, "Pause synchronisation", "Resume", "Quillet - Client: Paused"},
        {0x0407, "Synchronisation anhalten", "Fortsetzen", "Quillet - Client: Angehalten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LoadMessageTable(messages, c.language);
        CMainDialog& d = StartClient();
        ProjectRecord* project = d.Core().State().projects.at(0).get();
        QAction* pause = d.MenuAction(kCmdPauseResume);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->text().toStdString(), c.pause);
        d.SendCommand(kCmdPauseResume);
        EXPECT_TRUE(project->paused.load());
        EXPECT_EQ(pause->text().toStdString(), c.resume);
        // A session still ending shows as such; then the pause is what the tray says.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            d.OnTimer();
            return d.Status().State() == TrayState::Paused;
        }, 30000));
        EXPECT_EQ(d.TrayTooltip().toStdString(), c.tooltip);
        d.SendCommand(kCmdPauseResume);
        EXPECT_FALSE(project->paused.load());
        EXPECT_EQ(pause->text().toStdString(), c.pause);
        EXPECT_NE(d.Status().State(), TrayState::Paused);
        dialog.reset();
    }
}

// A root that no scan ever found a file in is a folder never made: the tray offers to make it,
// and once made, the project's cycle brings the server's files at once.
TEST_F(MainDialogTest, AMissingRootThatNeverHeldFilesIsOfferedAndMadeOnlyWhenTheUserSaysYes) {
    StartServer();
    std::filesystem::create_directories(ServerRoot() + "/Docs");
    std::ofstream(ServerRoot() + "/Docs/plan.txt", std::ios::binary) << "from the server";
    const std::string failed = "Scan failed, Project '" + storage::test::kProject + "'";
    for (const ui::MessageAnswer answer : {ui::MessageAnswer::No, ui::MessageAnswer::Yes}) {
        const bool yes = answer == ui::MessageAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        const std::string root = base / (yes ? "made later" : "never made");
        prompter.QueueAnswer(answer);
        CMainDialog& d = StartClient({.rootPath = root});
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.Asked().size() == (yes ? 2u : 1u); }, 30000));
        const ui::MessageRequest& asked = prompter.Asked().back().message;
        EXPECT_EQ(asked.text, "Project '" + storage::test::kProject + "': '" + root + "'\n\n" +
                                  "The project folder does not exist yet. Create it now and synchronise it?");
        EXPECT_EQ(asked.buttons, ui::MessageButtons::YesNo);
        EXPECT_TRUE(Contains(Logbook(), "cannot open root folder: Project '" + storage::test::kProject + "': '" + root +
                                            "' (the folder does not exist)"));
        if (yes) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return TempFolder::Read(root + "/Docs/plan.txt") == "from the server"; }, 30000));
        } else {
            // Left alone: a later cycle asks no more and makes nothing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Count(Logbook(), failed) == 1; }, 30000));
            d.SynchroniseNow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Count(Logbook(), failed) == 2; }, 30000));
            EXPECT_FALSE(std::filesystem::exists(root));
            EXPECT_EQ(prompter.Asked().size(), 1u);
        }
        d.ShutdownWithoutQuestion();
        dialog.reset();
    }
    EXPECT_TRUE(prompter.AllAsScripted());
}

// The user answers yes only after the client was told to end (a log-out while the box stood):
// nothing is made and no cycle starts on the stopped threads.
TEST_F(MainDialogTest, AYesThatComesAfterTheClientWasToldToEndMakesNothing) {
    class EndsWhileAsking final : public ui::Prompter {
    public:
        ui::MessageAnswer ShowMessage(const ui::MessageRequest&) override {
            ++asked;
            if (dialog != nullptr) dialog->ShutdownWithoutQuestion();
            return ui::MessageAnswer::Yes;
        }
        std::optional<std::string> OpenFile(const ui::FileRequest&) override { return std::nullopt; }
        std::optional<std::string> SaveFile(const ui::FileRequest&) override { return std::nullopt; }
        std::optional<std::string> ChooseFolder(const ui::FolderRequest&) override { return std::nullopt; }
        CMainDialog* dialog = nullptr;
        int asked = 0;
    } ending;
    StartServer();
    const std::string root = base / "never made";
    WriteClientConfig({.rootPath = root});
    dialog = std::make_unique<CMainDialog>(
        TrayClientSetup{site, messages, timing, syncTiming, core, clock, ending, base.Path(), true, {}});
    ending.dialog = dialog.get();
    dialog->Initialise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Ended(); }, 30000));
    EXPECT_EQ(ending.asked, 1);
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_TRUE(Contains(Logbook(), "Client application terminated"));
}

// A root whose earlier scans held files is more likely a disc that is not there: nothing is
// offered, so that an empty folder never stands in for it.
TEST_F(MainDialogTest, AMissingRootThatHeldFilesIsNotOffered) {
    StartServer();
    (void)clientRoot.Write("kept.txt", "kept");
    CMainDialog& d = StartClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TempFolder::Read(ServerRoot() + "/kept.txt") == "kept"; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.Core().ProjectsCycled() >= 1; }, 30000));
    std::filesystem::remove_all(clientRoot.Path());
    d.SynchroniseNow();
    // The closing line of the failed cycle comes after anything its scan posted.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Contains(Logbook(), "Scan failed, Project '" + storage::test::kProject + "'"); }, 30000));
    EXPECT_TRUE(Contains(Logbook(), "(the folder does not exist)"));
    EXPECT_TRUE(prompter.Asked().empty()) << Logbook();
    EXPECT_FALSE(std::filesystem::exists(clientRoot.Path()));
}

TEST_F(MainDialogTest, DoubleClickOnTheTrayIconShowsTheLoggingWindowInstead) {
    CMainDialog& d = StartClient({.withProject = false});
    EXPECT_TRUE(d.Started());
    ASSERT_TRUE(d.TrayIconShown());
    EXPECT_FALSE(d.Logging()->isVisible());
    d.OnTrayLButtonDblClk(QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Logging()->isVisible() && !d.isVisible(); }, 5000));
    EXPECT_TRUE(d.TrayIconShown());
    d.Logging()->SendCommand(kHideButton);
    EXPECT_FALSE(d.Logging()->isVisible());
    // Hidden again, it stays hidden until asked: the window's own show requests are suppressed.
    d.Logging()->show();
    EXPECT_FALSE(d.Logging()->isVisible());
    d.SendCommand(kCmdShowLogging);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Logging()->isVisible(); }, 5000));
}

TEST_F(MainDialogTest, WithoutASystemTrayTheLoggingWindowCarriesTheMenu) {
    CMainDialog& d = StartClient({.withProject = false, .trayAvailable = false});
    EXPECT_FALSE(d.TrayIconShown());
    EXPECT_TRUE(d.Logging()->isVisible());
    auto* button = d.Logging()->ControlAs<QPushButton>(kMenuButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->menu(), d.TrayMenu());
    d.Logging()->SendCommand(kHideButton);
    EXPECT_TRUE(d.Logging()->isVisible());  // minimised at most, never out of reach
    d.Logging()->ShowWindow();
    EXPECT_FALSE(d.Logging()->isMinimized());
}

}  // namespace
}  // namespace quillet::shell::test
