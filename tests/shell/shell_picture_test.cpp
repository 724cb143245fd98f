// Pictures of the tray client's windows as a user sees them (the open tray menu, the logging
// window with lines of all three levels, the change-password dialog, a balloon), and that every
// text fits its control. With QUILLET_SCREENSHOT_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb
// for real fonts), the pictures are kept there as client_menu_EN.png, logging_DE.png and so on.

#include "tests/shell/shell_fixture.h"

#include "client/shell/change_password.h"
#include "client/shell/logging_dialog.h"
#include "ui/widget_png.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

namespace quillet::shell::test {
namespace {

class ShellPictureTest : public ShellFixture {};

// Whether the control's text shows whole.
void ExpectTextFits(ui::TemplateDialog& dialog, int id) {
    QWidget* control = dialog.Control(id);
    ASSERT_NE(control, nullptr);
    const QFontMetrics metrics(control->font());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(control) != nullptr;
        const QSize needed = button->style()->sizeFromContents(
            radio ? QStyle::CT_RadioButton : QStyle::CT_PushButton, &option,
            metrics.size(Qt::TextShowMnemonic, button->text()), button);
        EXPECT_LE(needed.width(), button->width()) << id << " " << button->text().toStdString();
        EXPECT_LE(metrics.height(), button->height()) << id;
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        EXPECT_LE(metrics.horizontalAdvance(group->title()) + 16, group->width()) << id;
        return;
    }
    auto* label = qobject_cast<QLabel*>(control);
    ASSERT_NE(label, nullptr);
    const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                              Qt::TextWordWrap | label->alignment(), label->text());
    EXPECT_LE(needed.height(), label->height()) << id << " " << label->text().toStdString();
    EXPECT_LE(needed.width(), label->width()) << id << " " << label->text().toStdString();
}

void Keep(QWidget& widget, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    ASSERT_TRUE(ui::SaveWidgetPng(widget, path.toStdString()));
    QImage picture;
    ASSERT_TRUE(picture.load(path, "PNG"));
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), widget.size());
}

TEST_F(ShellPictureTest, EveryWindowRendersWholeInBothLanguages) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    const QDir folder(kept.isEmpty() ? scratch.path() : kept);

    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]);
        SCOPED_TRACE(messages[0]);
        CMainDialog& d = StartClient({.logLevel = "Info", .trayAvailable = false});

        d.OnTrayRButtonDown(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.TrayMenu()));
        Keep(*d.TrayMenu(), folder, "client_menu_" + suffix + ".png");
        d.TrayMenu()->hide();

        CLoggingDialog& logging = *d.Logging();
        d.Core().LogNow(LogLevel::Error, messages[353]);
        d.Core().LogNow(LogLevel::Warning, messages[319]);
        d.Core().LogNow(LogLevel::Info, messages[38] + " Office");
        logging.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&logging));
        for (const int id : {kLevelGroup, kErrorRadio, kWarningRadio, kInfoRadio, kLevelNote, kMenuButton,
                             kClearButton, kHideButton})
            ExpectTextFits(logging, id);
        Keep(logging, folder, "logging_" + suffix + ".png");

        CChangePassword change(messages, prompter, d.Core().State().projects);
        change.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
        for (const int id : {kStepOneGroup, kStepTwoGroup, kOldPasswordLabel, kNewPasswordLabel, kRepeatLabel,
                             kChangeOkButton, kChangeCancelButton})
            ExpectTextFits(change, id);
        Keep(change, folder, "change_password_" + suffix + ".png");

        d.ShowBalloon(messages[319], 0, BalloonIcon::Information);
        ASSERT_TRUE(d.Balloon().IsShown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.Balloon()));
        Keep(d.Balloon(), folder, "balloon_" + suffix + ".png");
        d.Balloon().CloseBalloon();
        change.hide();
        dialog.reset();
    }
}

}  // namespace
}  // namespace quillet::shell::test
