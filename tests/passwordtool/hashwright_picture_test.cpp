// Pictures of the dialog as a user sees it. With QUILLET_SCREENSHOT_DIR set (run under Xvfb with
// QT_QPA_PLATFORM=xcb for real fonts), the pictures are kept there as hashwright_EN.png and
// hashwright_DE.png for a person to look at.

#include "passwordtool/hashwright_dlg.h"

#include "passwordtool/hashwright_template.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/ui/qt_test_application.h"
#include "ui/widget_png.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::hashwright {
namespace {

TEST(HashwrightPictureTest, DialogRendersWholeInBothLanguages) {
    test::TestApplication();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    const QDir folder(kept.isEmpty() ? scratch.path() : kept);

    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        MessageTable messages;
        LoadMessageTable(messages, language);
        CHashwrightDlg dialog(messages, SiteSettings::BuiltIn());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.SetControlText(kPasswordEdit, "  Grüße aus Köln 2026! ");
        dialog.ControlAs<QPushButton>(kGenerateButton)->click();

        const QString name = QStringLiteral("hashwright_%1.png")
                                 .arg(QString::fromStdString(messages[0]));
        const QString path = folder.filePath(name);
        ASSERT_TRUE(ui::SaveWidgetPng(dialog, path.toStdString()));
        QImage picture;
        ASSERT_TRUE(picture.load(path, "PNG"));
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), dialog.size());
        EXPECT_FALSE(picture.allGray() && picture.pixel(0, 0) == picture.pixel(
                                                                 picture.width() / 2,
                                                                 picture.height() / 2));
    }
}

}  // namespace
}  // namespace quillet::hashwright
