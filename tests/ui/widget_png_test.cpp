#include "ui/widget_png.h"

#include "ui/icon_resources.h"
#include "tests/ui/qt_test_application.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

TEST(WidgetPngTest, SavedPictureHasTheWidgetsSizeAndContent) {
    test::TestApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QLabel label(QStringLiteral("Quillet"));
    label.setStyleSheet(QStringLiteral("background: white; color: black"));
    label.resize(120, 40);
    const std::string path = folder.filePath(QStringLiteral("label.png")).toStdString();
    ASSERT_TRUE(SaveWidgetPng(label, path));
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(path), "PNG"));
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(120, 40));
    // The text is drawn: some pixels are dark on the white background.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 0);
}

TEST(WidgetPngTest, UnwritablePathFails) {
    test::TestApplication();
    QLabel label(QStringLiteral("x"));
    label.resize(10, 10);
    EXPECT_FALSE(SaveWidgetPng(label, "/nonexistent-folder/sub/label.png"));
}

TEST(IconResourcesTest, KnownIdGivesADrawnIconAndUnknownIdNone) {
    test::TestApplication();
    const QIcon icon = IconResource(kIconHashwright);
    ASSERT_FALSE(icon.isNull());
    const QImage small = icon.pixmap(16, 16).toImage();
    const QImage large = icon.pixmap(256, 256).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(large.size(), QSize(256, 256));
    int opaque = 0;
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            opaque += qAlpha(large.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 256 * 256 / 4);
    EXPECT_LT(opaque, 256 * 256);  // transparent around the shape
    EXPECT_TRUE(IconResource(9999).isNull());
}

}  // namespace
}  // namespace quillet::ui
