// Pictures of every setup step as a user sees them, in English and German, and that every text
// fits its control. With QUILLET_SCREENSHOT_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb
// for real fonts) they are kept there as setup_main_EN.png, setup_install_DE.png and so on.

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
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/qt_test_application.h"
#include "tests/ui/widget_pictures.h"
#include "ui/qt_prompter.h"
#include "ui/qt_translations.h"
#include "ui/scripted_prompter.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet::setup {
namespace {

template <class Dialog>
void Settle(Dialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.Working(); }, 20000));
}

TEST(SetupPictureTest, EveryStepRendersWholeInBothLanguages) {
    test::TestApplication();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    const QDir folder(kept.isEmpty() ? scratch.path() : kept);
    const SiteSettings site = SiteSettings::BuiltIn();
    protocol::Timing timing;
    timing.setupNetworkListMs = 1;
    quillet::test::TempFolder work;
    quillet::test::TempFolder programs;

    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        MessageTable messages;
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]) + ".png";
        SCOPED_TRACE(messages[0]);
        ui::ScriptedPrompter prompter;
        InstallJob install;
        // No vendor service: every look-up fails at once, as offline.
        SetupSession session(messages, site, timing, prompter, {}, work.Path(), work.Path(), install);

        CQuilletSetupDlg main(session);
        Settle(main);
        for (const int id : {kHelpText, kTaskServer, kTaskWindowsClient, kTaskAndroidClient, kTaskUpdate, kTaskUsers,
                             kMainContinue, kMainQuit})
            quillet::test::ExpectTextFits(main, id);
        quillet::test::KeepPicture(main, folder, "setup_main_" + suffix);

        CRaspi_VM_Dialog kind(session);
        Settle(kind);
        for (const int id : {kServerKindText, kRasPiButton, kVmButton, kServerKindCancel})
            quillet::test::ExpectTextFits(kind, id);
        quillet::test::KeepPicture(kind, folder, "setup_server_kind_" + suffix);

        // The VM file picker, Qt's own dialog in the program's language, over a folder with a
        // vendor's VM file beside other files.
        {
            const ui::QtTranslations qtTexts(messages.GetLanguage());
            quillet::test::TempFolder downloads;
            (void)downloads.Write("server.vm", "<QuilletServer_VM_PreConfig/>");
            (void)downloads.Write("notes.txt", "");
            QFileDialog picker(nullptr, QString::fromStdString(kind.WindowText()), QString::fromStdString(downloads.Path()),
                               ui::QtFileFilter(VmFileFilters(messages)));
            picker.setOption(QFileDialog::DontUseNativeDialog);
            picker.resize(640, 400);
            picker.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
            auto* list = picker.findChild<QAbstractItemView*>("listView");
            ASSERT_NE(list, nullptr);
            const auto shown = [list] {
                QStringList names;
                const QModelIndex root = list->rootIndex();
                // A file the filter leaves out is hidden or shown disabled.
                for (int row = 0; row < list->model()->rowCount(root); ++row) {
                    const QModelIndex entry = list->model()->index(row, 0, root);
                    if (entry.flags().testFlag(Qt::ItemIsEnabled)) names << entry.data().toString();
                }
                return names;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown().contains("server.vm"); }, 5000)) << shown().join(' ').toStdString();
            EXPECT_FALSE(shown().contains("notes.txt"));
            quillet::test::KeepPicture(picker, folder, "setup_vm_picker_" + suffix);
        }

        CConnectionDialog connection(session);
        connection.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&connection));
        for (const int id : {kConnectionText, kWifiButton, kCableButton, kConnectionCancel})
            quillet::test::ExpectTextFits(connection, id);
        quillet::test::KeepPicture(connection, folder, "setup_connection_" + suffix);

        CWlanDialog wlan(session);
        Settle(wlan);
        for (const int id : {kSsidLabel, kPassphraseLabel, kWlanContinue, kWlanCancel})
            quillet::test::ExpectTextFits(wlan, id);
        quillet::test::KeepPicture(wlan, folder, "setup_wlan_" + suffix);

        session.server = FoundServer{"192.168.178.20", 50000, {}, false, "80"};
        CRaspiDialog discovery(session);
        Settle(discovery);
        for (const int id : {kDiscoveryStatus, kDiscoveryContinue, kDiscoveryCancel})
            quillet::test::ExpectTextFits(discovery, id);
        quillet::test::KeepPicture(discovery, folder, "setup_discovery_" + suffix);

        CServerRaspiDialog first(session);
        Settle(first);
        first.SetControlText(kProjectEdit, "Buchhaltung 2026");
        first.SetControlText(kUserEdit, "Anna Lee");
        first.SetControlText(kPasswordEdit, "Passwort-2026");
        for (const int id : {kProjectLabel, kProjectHint, kUserLabel, kUserHint, kPasswordLabel, kPasswordHint,
                             kFirstProjectContinue, kFirstProjectCancel})
            quillet::test::ExpectTextFits(first, id);
        first.SetControlText(kFirstProjectContinue, messages[slot::kWait]);
        quillet::test::ExpectTextFits(first, kFirstProjectContinue);
        quillet::test::KeepPicture(first, folder, "setup_first_project_" + suffix);

        // The installation dialog with the log of a run whose configuration could not be copied
        // (the program folder here has no default configuration).
        session.plan.installFolder = work / ("install-" + messages[0]);
        session.plan.rootFolder = work / ("root-" + messages[0]);
        session.plan.programFolder = work.Path();
        CInstallDialog installing(session);
        installing.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&installing));
        ASSERT_TRUE(QTest::qWaitFor([&] { return installing.Finished(); }, 20000));
        quillet::test::ExpectTextFits(installing, kInstallButton);
        quillet::test::KeepPicture(installing, folder, "setup_install_" + suffix);

        // A complete run, whose log fills the window: its first line is shown whole.
        std::filesystem::create_directories(programs / "config");
        std::filesystem::copy_file(std::string(QUILLET_SOURCE_DIR) + "/config/QuilletClient_default.xml",
                                   programs / "config/QuilletClient_default.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        session.plan.installFolder = work / ("complete-" + messages[0]);
        session.plan.rootFolder = work / ("complete-root-" + messages[0]);
        session.plan.programFolder = programs.Path();
        session.plan.project = "Office";
        session.plan.user = "anna";
        // Every step a desktop installation takes: the entries, and a client that starts and ends.
        session.plan.links = {work / "desktop", work / "applications", work / "autostart"};
        session.plan.rootFolder = work / ("complete-root-" + messages[0]);
        {
            const std::string client = programs / "QuilletClient";
            std::ofstream(client) << "#!/bin/sh\nexit 0\n";
            std::filesystem::permissions(client, std::filesystem::perms::owner_all);
        }
        CInstallDialog complete(session);
        complete.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&complete));
        ASSERT_TRUE(QTest::qWaitFor([&] { return complete.Finished(); }, 20000));
        QApplication::processEvents();
        auto* log = complete.ControlAs<QTextEdit>(kInstallLog);
        ASSERT_NE(log, nullptr);
        const QTextBlock firstLine = log->document()->firstBlock();
        const QRect firstRect = log->cursorRect(QTextCursor(firstLine));
        EXPECT_GE(firstRect.top(), 0) << "the first line is cut off at the top";
        quillet::test::KeepPicture(complete, folder, "setup_install_complete_" + suffix);
    }
}

}  // namespace
}  // namespace quillet::setup
