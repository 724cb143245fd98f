// Pictures of both dialogs as a user sees them, and that every text fits its control. With
// QUILLET_SCREENSHOT_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb for real fonts), the
// pictures are kept there as server_remote_EN.png, change_password_DE.png and so on.

#include "remote/change_password_dialog.h"
#include "remote/remote_templates.h"
#include "remote/server_remote_dlg.h"
#include "shared/client_pre_configuration.h"
#include "shared/message_table.h"
#include "shared/text_forms.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/qt_test_application.h"
#include "ui/scripted_prompter.h"
#include "tests/ui/widget_pictures.h"
#include "ui/widget_png.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::remote {
namespace {


TEST(ServerRemotePictureTest, BothDialogsRenderWholeInBothLanguages) {
    test::TestApplication();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    const QDir folder(kept.isEmpty() ? scratch.path() : kept);
    const SiteSettings site = SiteSettings::BuiltIn();
    const protocol::Timing timing;
    quillet::test::TempFolder work;

    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        MessageTable messages;
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]);
        SCOPED_TRACE(messages[0]);
        ui::ScriptedPrompter prompter;

        CQuilletServerRemoteDlg dialog(messages, site, timing, prompter, work.Path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.SetControlText(kAddressEdit, "raspberrypi-buero.fritz.box");
        dialog.SetControlText(kPortEdit, "50000");
        dialog.SetControlText(kGlobalKeyEdit, "Globaler Schlüssel 0123456789 abcdefghij");
        dialog.SetControlText(kPasswordEdit, "Fernzugriff-Passwort-2026");
        for (const int id : {kReadConfigButton, kAddressLabel, kPortLabel, kGlobalKeyLabel,
                             kPasswordLabel, kChangeButton, kPingButton, kUploadButton,
                             kDownloadButton, kStatusLine}) {
            quillet::test::ExpectTextFits(dialog, id);
        }
        // The longest texts the status line shows; the picture keeps the last, of two lines.
        for (const std::string& status :
             {messages[446], messages[224], messages[5] + " " + messages[8] + ": " + messages[220],
              messages[13] + " 'QuilletServer_Konfiguration.xml'\n" + messages[14] + "."}) {
            dialog.SetControlText(kStatusLine, status);
            quillet::test::ExpectTextFits(dialog, kStatusLine);
        }
        quillet::test::KeepPicture(dialog, folder, "server_remote_" + suffix + ".png");

        CChangePasswordDialog change(messages, prompter, "Fernzugriff-Passwort-2026", &dialog);
        change.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
        change.SetControlText(kNewPasswordEdit, "Neues-Passwort-2026");
        change.SetControlText(kRepeatEdit, "Neues-Passwort-2026");
        for (const int id : {kOldPasswordLabel, kNewPasswordLabel, kRepeatLabel, kChangeOkButton,
                             kChangeCancelButton}) {
            quillet::test::ExpectTextFits(change, id);
        }
        quillet::test::KeepPicture(change, folder, "change_password_" + suffix + ".png");
        change.ControlAs<QPushButton>(kChangeCancelButton)->click();

        // After "Read Config-XML" of a file as the setup writes it: the address is filled.
        ClientPreConfiguration written;
        written.server = "192.168.178.20";
        written.listenPort = "50000";
        written.globalKey = EncryptText("Globaler Schlüssel 0123456789", site);
        written.passwordRemote = EncryptText("Fernzugriff-Passwort-2026", site);
        const std::string file = work / ("QLT_Buero_anna_" + messages[0] + ".xml");
        ASSERT_TRUE(WriteClientPreConfiguration(file, written));
        CQuilletServerRemoteDlg reading(messages, site, timing, prompter, work.Path());
        reading.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reading));
        prompter.QueueAnswer(ui::MessageAnswer::Ok);
        prompter.QueuePath(file);
        reading.SendCommand(kReadConfigButton);
        EXPECT_EQ(reading.ControlText(kAddressEdit), "192.168.178.20");
        quillet::test::KeepPicture(reading, folder, "server_remote_read_config_" + suffix + ".png");
    }
}

}  // namespace
}  // namespace quillet::remote
