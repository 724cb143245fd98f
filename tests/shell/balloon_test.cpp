// The balloon window: where it points, what closes it and what it swallows.

#include "client/shell/balloon_position.h"
#include "client/shell/balloon_window.h"
#include "tests/ui/qt_test_application.h"

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace quillet::shell {
namespace {

struct PointCase {
    const char* name;
    QRect screen;
    QRect available;
    QRect mainDialog;
    QPoint point;
};

TEST(BalloonPositionTest, PointsOneTaskbarHeightAboveTheTaskbar) {
    const PointCase cases[] = {
        // A 40-pixel taskbar at the bottom of a 1080-pixel screen (top edge 1040).
        {"bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {100, 100, 200, 150}, {1870, 1000}},
        {"second screen", {1920, 0, 1280, 1024}, {1920, 0, 1280, 994}, {0, 0, 10, 10}, {3150, 964}},
        {"top", {0, 0, 1920, 1080}, {0, 30, 1920, 1050}, {0, 0, 10, 10}, {1870, -30}},
        {"left", {0, 0, 1920, 1080}, {60, 0, 1860, 1080}, {0, 0, 10, 10}, {10, -1080}},
        // No taskbar: from the main dialog's rectangle (right edge 300, top edge 100).
        {"none", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {100, 100, 200, 150}, {550, 200}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BalloonPoint(c.screen, c.available, c.mainDialog), c.point);
    }
}

TEST(BalloonPositionTest, BalloonStaysInsideTheAvailableArea) {
    const QRect available(0, 30, 1920, 1050);
    const QRect above = BalloonRect({1870, 1000}, {300, 80}, available);
    EXPECT_EQ(above.bottom() + 1, 1000);
    EXPECT_TRUE(available.contains(above));
    EXPECT_TRUE(available.contains(BalloonRect({1870, -30}, {300, 80}, available)));
    EXPECT_TRUE(available.contains(BalloonRect({10, -1080}, {300, 80}, available)));
}

// A window of the client that records the keys that reach it.
class KeyTarget final : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class BalloonWindowTest : public ::testing::Test {
protected:
    BalloonWindowTest() {
        target.resize(200, 100);
        target.show();
        (void)QTest::qWaitForWindowExposed(&target);
    }
    void Show(const std::string& text = "Upload failed", int seconds = 0) {
        balloon.ShowBalloon("Quillet Client", text, BalloonIcon::Error, seconds, QPoint(600, 400));
    }
    // Made before the widgets below.
    QApplication& application = test::TestApplication();
    KeyTarget target;
    BalloonWindow balloon;
};

TEST_F(BalloonWindowTest, ModifierKeysKeepItAndAnArrowClosesItWithoutReachingTheApplication) {
    Show();
    ASSERT_TRUE(balloon.IsShown());
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt}) QTest::keyPress(&target, key);
    QTest::keyRelease(&target, Qt::Key_Shift);
    EXPECT_TRUE(balloon.IsShown());
    QTest::keyClick(&target, Qt::Key_Left);
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_FALSE(balloon.isVisible());
    EXPECT_TRUE(std::find(target.keys.begin(), target.keys.end(), Qt::Key_Left) == target.keys.end());
    // With the balloon gone the keys reach the application again.
    QTest::keyClick(&target, Qt::Key_Left);
    EXPECT_EQ(target.keys.back(), Qt::Key_Left);
}

TEST_F(BalloonWindowTest, KeysSwallowedOrPassedOnByKind) {
    struct Case {
        Qt::Key key;
        bool swallowed;
    };
    const Case cases[] = {{Qt::Key_Tab, true},   {Qt::Key_Return, true}, {Qt::Key_Enter, true},
                          {Qt::Key_Escape, true}, {Qt::Key_Up, true},    {Qt::Key_F1, true},
                          {Qt::Key_F24, true},    {Qt::Key_A, false},    {Qt::Key_Space, false},
                          {Qt::Key_Delete, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        target.keys.clear();
        Show();
        QTest::keyClick(&target, c.key);
        EXPECT_FALSE(balloon.IsShown());
        EXPECT_EQ(target.keys.empty(), c.swallowed);
    }
}

TEST_F(BalloonWindowTest, MousePressAndWheelInTheClientsWindowsCloseIt) {
    Show();
    QTest::mouseClick(&target, Qt::RightButton);
    EXPECT_FALSE(balloon.IsShown());
    Show();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&target, &wheel);
    EXPECT_FALSE(balloon.IsShown());
    Show();
    QTest::mouseClick(&balloon, Qt::LeftButton);
    EXPECT_FALSE(balloon.IsShown());
}

TEST_F(BalloonWindowTest, DisplayTimeClosesIt) {
    Show("Disc space low", 1);
    EXPECT_TRUE(balloon.IsShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon.IsShown(); }, 10000));
}

TEST_F(BalloonWindowTest, NewBalloonReplacesTheOneShownAndAnEmptyTextShowsNothing) {
    Show("first");
    Show("second");
    EXPECT_TRUE(balloon.IsShown());
    EXPECT_EQ(balloon.Text().toStdString(), "second");
    EXPECT_EQ(balloon.Title().toStdString(), "Quillet Client");
    Show("");
    EXPECT_FALSE(balloon.IsShown());
    EXPECT_FALSE(balloon.isVisible());
}

}  // namespace
}  // namespace quillet::shell
