// Pictures of the tray client's windows as a user sees them (the open tray menu, the logging
// window with lines of all three levels, the change-password dialog, a balloon), and that every
// text fits its control. With QUILLET_SCREENSHOT_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb
// for real fonts), the pictures are kept there as client_menu_EN.png, logging_DE.png and so on.

#include "tests/shell/shell_fixture.h"

#include "client/shell/change_password.h"
#include "client/shell/logging_dialog.h"
#include "client/shell/tray_icons.h"
#include "client/shell/tray_status.h"
#include "tests/ui/widget_pictures.h"
#include "ui/widget_png.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

namespace quillet::shell::test {
namespace {

class ShellPictureTest : public ShellFixture {
protected:
    // QUILLET_SCREENSHOT_DIR when set, else a folder that goes with the test.
    QDir PictureFolder() const {
        const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
        return QDir(kept.isEmpty() ? scratch.path() : kept);
    }
    QTemporaryDir scratch;
};

// The icon of each tray state beside its tooltip, as the notification area shows them; the three
// icons must differ, and each tooltip keeps its limit.
TEST_F(ShellPictureTest, TrayStatesShowTheirIconAndTooltip) {
    ASSERT_TRUE(scratch.isValid());
    const QDir folder = PictureFolder();
    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]);
        TrayStatus status;
        std::vector<QImage> icons;
        const auto keep = [&](const char* name) {
            QWidget card;
            auto* layout = new QHBoxLayout(&card);
            auto* icon = new QLabel(&card);
            const QPixmap pixmap = TrayStateIcon(status.State()).pixmap(32, 32);
            icons.push_back(pixmap.toImage());
            icon->setPixmap(pixmap);
            const std::string tip = status.Tooltip("Quillet - Client", messages);
            EXPECT_LE(Utf16Units(tip), kTooltipLength);
            layout->addWidget(icon);
            layout->addWidget(new QLabel(QString::fromStdString(tip), &card));
            card.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
            quillet::test::KeepPicture(card, folder, QString("tray_%1_%2.png").arg(name, suffix));
        };
        keep("idle");
        status.OnSyncRunning(true);
        status.OnLogLine(LogLevel::Info, "Project 'Office', Preparing file: RootFolder\\report.pdf");
        keep("syncing");
        // A large upload with its per cent, and a packed download with its bytes so far; the
        // long name gives up its start.
        status.OnTransferProgress({"2026-12-24 family holiday at the seaside.mkv", protocol::TransferWay::Upload, 1,
                                   450 * 1024 * 1024, 1000 * 1024 * 1024, false});
        keep("upload");
        status.OnTransferProgress({"scans.zip", protocol::TransferWay::Download, 2, 34 * 1024 * 1024, -1, false});
        keep("download");
        status.OnTransferProgress({"scans.zip", protocol::TransferWay::Download, 2, 0, -1, true});
        status.OnTransferProgress({"", protocol::TransferWay::Upload, 1, 0, -1, true});
        status.OnLogLine(LogLevel::Warning, "unable to connect to server: Project 'Office' (192.168.1.20 port 50000: connection refused)");
        status.OnSyncRunning(false);
        status.OnCycleFailed();
        keep("error");
        ASSERT_EQ(icons.size(), 5u);
        EXPECT_NE(icons[0], icons[1]);
        EXPECT_NE(icons[1], icons[4]);
        EXPECT_NE(icons[0], icons[4]);
        // A transfer is a kind of synchronising: the same icon.
        EXPECT_EQ(icons[1], icons[2]);
        EXPECT_EQ(icons[1], icons[3]);
    }
}


TEST_F(ShellPictureTest, EveryWindowRendersWholeInBothLanguages) {
    ASSERT_TRUE(scratch.isValid());
    const QDir folder = PictureFolder();

    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]);
        SCOPED_TRACE(messages[0]);
        CMainDialog& d = StartClient({.logLevel = "Info", .trayAvailable = false});

        d.OnTrayRButtonDown(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.TrayMenu()));
        quillet::test::KeepPicture(*d.TrayMenu(), folder, "client_menu_" + suffix + ".png");
        d.TrayMenu()->hide();

        CLoggingDialog& logging = *d.Logging();
        d.Core().LogNow(LogLevel::Error, messages[353]);
        d.Core().LogNow(LogLevel::Warning, messages[319]);
        d.Core().LogNow(LogLevel::Info, messages[38] + " Office");
        logging.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&logging));
        for (const int id : {kLevelGroup, kErrorRadio, kWarningRadio, kInfoRadio, kLevelNote, kMenuButton,
                             kClearButton, kHideButton})
            quillet::test::ExpectTextFits(logging, id);
        quillet::test::KeepPicture(logging, folder, "logging_" + suffix + ".png");

        CChangePassword change(messages, prompter, d.Core().State().projects);
        change.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
        for (const int id : {kStepOneGroup, kStepTwoGroup, kOldPasswordLabel, kNewPasswordLabel, kRepeatLabel,
                             kChangeOkButton, kChangeCancelButton})
            quillet::test::ExpectTextFits(change, id);
        quillet::test::KeepPicture(change, folder, "change_password_" + suffix + ".png");

        d.ShowBalloon(messages[319], 0, BalloonIcon::Information);
        ASSERT_TRUE(d.Balloon().IsShown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.Balloon()));
        quillet::test::KeepPicture(d.Balloon(), folder, "balloon_" + suffix + ".png");
        d.Balloon().CloseBalloon();
        change.hide();
        dialog.reset();
    }
}

}  // namespace
}  // namespace quillet::shell::test
