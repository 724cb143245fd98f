// The logging window on its own: the 100-line cap, the colours, the scrolling rule, "Clear", the
// title and the level buttons.

#include "client/shell/logging_dialog.h"
#include "client/shell/shell_templates.h"
#include "shared/message_table.h"
#include "tests/ui/qt_test_application.h"

#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace quillet::shell {
namespace {

class LoggingDialogTest : public ::testing::Test {
protected:
    LoggingDialogTest() {
        test::TestApplication();
        LoadMessageTable(messages, 0x0409);
    }
    MessageTable messages;
};

TEST_F(LoggingDialogTest, KeepsTheNewestHundredLines) {
    CLoggingDialog dialog(messages, LogLevel::Info, nullptr);
    for (int i = 1; i <= 101; ++i) dialog.AddLine("line " + std::to_string(i), LogLevel::Info);
    EXPECT_EQ(dialog.LineCount(), 100);
    const QTextDocument& document = *dialog.TextControl().document();
    EXPECT_EQ(document.blockCount(), 100);
    EXPECT_EQ(document.firstBlock().text().toStdString(), "line 2");
    EXPECT_EQ(document.lastBlock().text().toStdString(), "line 101");
    // Each line counts with its carriage return and line feed.
    int expected = 0;
    for (int i = 2; i <= 101; ++i) expected += static_cast<int>(("line " + std::to_string(i)).size()) + 2;
    EXPECT_EQ(dialog.EndPosition(), expected);

    dialog.SendCommand(kClearButton);
    EXPECT_EQ(dialog.LineCount(), 0);
    EXPECT_EQ(dialog.EndPosition(), 0);
    EXPECT_TRUE(document.toPlainText().isEmpty());
}

TEST_F(LoggingDialogTest, EachLevelHasItsColour) {
    CLoggingDialog dialog(messages, LogLevel::Info, nullptr);
    dialog.AddLine("e", LogLevel::Error);
    dialog.AddLine("w", LogLevel::Warning);
    dialog.AddLine("i", LogLevel::Info);
    const QColor expected[] = {{255, 0, 0}, {255, 144, 0}, {0, 127, 14}};
    QTextBlock block = dialog.TextControl().document()->firstBlock();
    for (const QColor& colour : expected) {
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), colour) << block.text().toStdString();
        block = block.next();
    }
}

TEST_F(LoggingDialogTest, FollowsTheNewestLineUnlessTheUserIsReading) {
    CLoggingDialog dialog(messages, LogLevel::Info, nullptr);
    dialog.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 0; i < 80; ++i) dialog.AddLine("line " + std::to_string(i), LogLevel::Info);
    QScrollBar& bar = *dialog.TextControl().verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.maximum() > 0 && bar.value() == bar.maximum(); }, 5000));

    dialog.TextControl().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.TextControl().hasFocus(); }, 2000));
    bar.setValue(0);
    dialog.AddLine("while reading", LogLevel::Info);
    QTest::qWait(100);  // the layout runs, and with it any scrolling it causes
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(LoggingDialogTest, TitleTextsAndTheConfiguredLevel) {
    CLoggingDialog dialog(messages, LogLevel::Warning, nullptr);
    EXPECT_EQ(dialog.WindowText(), "Quillet Client - Log output");
    EXPECT_EQ(dialog.ControlText(kLevelGroup), "Log Level");
    EXPECT_EQ(dialog.ControlText(kLevelNote), "Level filters upcoming outputs");
    EXPECT_EQ(dialog.ControlText(kClearButton), "Clear");
    EXPECT_EQ(dialog.ControlText(kHideButton), "Hide");
    EXPECT_TRUE(dialog.ControlAs<QRadioButton>(kWarningRadio)->isChecked());
    dialog.ControlAs<QRadioButton>(kErrorRadio)->click();
    EXPECT_EQ(dialog.Level(), LogLevel::Error);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.ShowAllowed());
}

TEST_F(LoggingDialogTest, EscapeAndClosingHideTheWindow) {
    CLoggingDialog dialog(messages, LogLevel::Info, nullptr);
    dialog.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.ShowWindow();
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.ShowAllowed());
}

}  // namespace
}  // namespace quillet::shell
