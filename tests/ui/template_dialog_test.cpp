#include "ui/template_dialog.h"

#include "shared/message_table.h"
#include "tests/ui/qt_test_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::ui {
namespace {

constexpr int kEdit = 100;
constexpr int kButton = 101;
constexpr int kOtherButton = 102;
constexpr int kLabel = 103;

DialogTemplate EditAndButtons(ControlKind buttonKind) {
    return DialogTemplate{
        7, 200, 80, 0,
        {
            {kLabel, ControlKind::Label, 5, 5, 60, 8, kStyleNone, 0, 110, ""},
            {kEdit, ControlKind::Edit, 70, 5, 100, 14, kStyleNone, 0, kNoTextSlot, ""},
            {kButton, buttonKind, 10, 40, 50, 14, kStyleNone, 0, kNoTextSlot, "Button"},
            {kOtherButton, ControlKind::PushButton, 70, 40, 50, 14, kStyleNone, 0, kNoTextSlot,
             "Other"},
        },
    };
}

// Check boxes and radio buttons take clicks on their box and caption only.
void ClickIndicator(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
}

class TemplateDialogTest : public testing::Test {
protected:
    TemplateDialogTest() {
        test::TestApplication();
        LoadMessageTable(english_, 0x0409);
    }

    // Shows the dialog with the keyboard focus on control `id`.
    static void ShowWithFocus(TemplateDialog& dialog, int id) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.Control(id)->setFocus();
    }

    MessageTable english_;
};

TEST_F(TemplateDialogTest, ControlsHaveTheirKindAndTheTemplatesGeometryInPixels) {
    struct KindCase {
        ControlKind kind;
        std::uint32_t style;
        const char* className;
    };
    const std::vector<KindCase> kinds{
        {ControlKind::Label, kStyleNone, "QLabel"},
        {ControlKind::Edit, kStyleNone, "QLineEdit"},
        {ControlKind::Edit, kStyleMultiline, "QPlainTextEdit"},
        {ControlKind::ReadOnlyEdit, kStyleNone, "QLineEdit"},
        {ControlKind::PushButton, kStyleNone, "QPushButton"},
        {ControlKind::DefaultPushButton, kStyleNone, "QPushButton"},
        {ControlKind::CheckBox, kStyleNone, "QCheckBox"},
        {ControlKind::RadioButton, kStyleNone, "QRadioButton"},
        {ControlKind::GroupBox, kStyleNone, "QGroupBox"},
        {ControlKind::ListBox, kStyleNone, "QListWidget"},
        {ControlKind::TreeView, kStyleNone, "QTreeWidget"},
        {ControlKind::RichText, kStyleNone, "QTextEdit"},
        {ControlKind::ProgressBar, kStyleNone, "QProgressBar"},
    };
    DialogTemplate layout{9, 413, 149, 0, {}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int n = static_cast<int>(i);
        layout.controls.push_back(ControlTemplate{1000 + n, kinds[i].kind, 3 + 31 * n, 7 + 9 * n,
                                                  29 + n, 8 + n, kinds[i].style, 0, kNoTextSlot,
                                                  ""});
    }
    TemplateDialog dialog(layout, english_);
    const DialogBaseUnits base = dialog.BaseUnits();
    EXPECT_EQ(dialog.size(), QSize(HorizontalUnitsToPixels(413, base),
                                   VerticalUnitsToPixels(149, base)));
    for (const ControlTemplate& control : layout.controls) {
        SCOPED_TRACE(control.id);
        QWidget* widget = dialog.Control(control.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), kinds[control.id - 1000].className);
        EXPECT_EQ(widget->geometry(),
                  DialogRectToPixels(control.x, control.y, control.width, control.height, base));
        EXPECT_EQ(widget->parentWidget(), &dialog);
    }
}

TEST_F(TemplateDialogTest, DialogFontSizeOfTheTemplateSetsTheBaseUnits) {
    DialogTemplate small = EditAndButtons(ControlKind::PushButton);
    small.fontPointSize = 8;
    DialogTemplate large = small;
    large.fontPointSize = 16;
    TemplateDialog a(small, english_);
    TemplateDialog b(large, english_);
    EXPECT_EQ(a.BaseUnits().y, QFontMetrics(a.font()).height());
    EXPECT_GT(b.BaseUnits().x, a.BaseUnits().x);
    EXPECT_GT(b.width(), a.width());
}

TEST_F(TemplateDialogTest, ComboBoxKeepsItsOwnHeightNotThatOfItsOpenList) {
    const DialogTemplate layout{9, 200, 200, 0,
                                {{5, ControlKind::ComboBox, 10, 10, 100, 120, kStyleNone, 0,
                                  kNoTextSlot, ""}}};
    TemplateDialog dialog(layout, english_);
    QWidget* combo = dialog.Control(5);
    ASSERT_NE(qobject_cast<QComboBox*>(combo), nullptr);
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_EQ(combo->width(), HorizontalUnitsToPixels(100, dialog.BaseUnits()));
}

TEST_F(TemplateDialogTest, TextsComeFromTheirSlotsElseFromTheTemplate) {
    const DialogTemplate layout{
        9, 200, 80, 0,
        {
            {1, ControlKind::Label, 0, 0, 50, 8, kStyleNone, 0, 438, "replaced"},
            {2, ControlKind::PushButton, 0, 10, 50, 14, kStyleNone, 0, 110, "replaced"},
            {3, ControlKind::GroupBox, 0, 30, 50, 40, kStyleNone, 0, 1, ""},
            {4, ControlKind::CheckBox, 60, 0, 50, 10, kStyleNone, 0, kNoTextSlot, "own text"},
            {5, ControlKind::Label, 60, 20, 50, 8, kStyleNone, 0, 0, ""},
        },
    };
    TemplateDialog dialog(layout, english_);
    EXPECT_EQ(dialog.ControlText(1), "Password generator");
    EXPECT_EQ(dialog.ControlText(2), "Generate");
    EXPECT_EQ(dialog.ControlText(3), "Quillet");
    EXPECT_EQ(dialog.ControlText(4), "own text");
    EXPECT_EQ(dialog.ControlText(5), "EN");

    MessageTable german;
    LoadMessageTable(german, 0x0407);
    TemplateDialog deutsch(layout, german);
    EXPECT_EQ(deutsch.ControlText(5), "DE");
    EXPECT_EQ(deutsch.ControlText(3), "Quillet");
    EXPECT_NE(deutsch.ControlText(1), "Password generator");
    EXPECT_EQ(deutsch.ControlText(1), german[438]);
}

TEST_F(TemplateDialogTest, StyleFlagsShapeTheControls) {
    const DialogTemplate layout{
        9, 300, 100, 0,
        {
            {1, ControlKind::Edit, 0, 0, 50, 14, kStyleCentredText | kStylePassword, 12,
             kNoTextSlot, ""},
            {2, ControlKind::ReadOnlyEdit, 0, 20, 50, 14, kStyleRightText, 0, kNoTextSlot, ""},
            {3, ControlKind::Edit, 0, 40, 50, 14, kStyleReadOnly, 0, kNoTextSlot, ""},
            {4, ControlKind::Label, 60, 0, 50, 8, kStyleCentredText, 0, kNoTextSlot, ""},
            {5, ControlKind::PushButton, 60, 20, 50, 14, kStyleDisabled, 0, kNoTextSlot, ""},
            {6, ControlKind::PushButton, 60, 40, 50, 14, kStyleHidden, 0, kNoTextSlot, ""},
            {7, ControlKind::Edit, 120, 0, 50, 14, kStyleNone, 0, kNoTextSlot, ""},
        },
    };
    TemplateDialog dialog(layout, english_);
    dialog.show();
    auto* masked = dialog.ControlAs<QLineEdit>(1);
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
    EXPECT_EQ(masked->maxLength(), 12);
    EXPECT_FALSE(masked->isReadOnly());
    EXPECT_TRUE(dialog.ControlAs<QLineEdit>(2)->isReadOnly());
    EXPECT_TRUE(dialog.ControlAs<QLineEdit>(2)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(dialog.ControlAs<QLineEdit>(3)->isReadOnly());
    EXPECT_TRUE(dialog.ControlAs<QLabel>(4)->alignment() & Qt::AlignHCenter);
    // Table texts never turn into markup.
    EXPECT_EQ(dialog.ControlAs<QLabel>(4)->textFormat(), Qt::PlainText);
    EXPECT_FALSE(dialog.Control(5)->isEnabled());
    EXPECT_FALSE(dialog.Control(6)->isVisible());
    EXPECT_TRUE(dialog.Control(7)->isVisible());
    EXPECT_EQ(dialog.ControlAs<QLineEdit>(7)->echoMode(), QLineEdit::Normal);
}

TEST_F(TemplateDialogTest, ControlTextRoundTripsUtf8AndUnknownIdsAreIgnored) {
    TemplateDialog dialog(EditAndButtons(ControlKind::PushButton), english_);
    dialog.SetControlText(kEdit, "Grüße 😀 <b>");
    EXPECT_EQ(dialog.ControlText(kEdit), "Grüße 😀 <b>");
    dialog.SetControlText(kButton, "Übernehmen");
    EXPECT_EQ(dialog.ControlText(kButton), "Übernehmen");
    dialog.SetWindowText("Quillet - Größe");
    EXPECT_EQ(dialog.WindowText(), "Quillet - Größe");
    dialog.SetControlText(4242, "nowhere");
    EXPECT_EQ(dialog.ControlText(4242), "");
    EXPECT_EQ(dialog.Control(4242), nullptr);
}

TEST_F(TemplateDialogTest, UnnamedControlsSharingTheStaticIdAreNotReachable) {
    const DialogTemplate layout{
        9, 200, 80, 0,
        {
            {-1, ControlKind::Label, 0, 0, 50, 8, kStyleNone, 0, kNoTextSlot, "a"},
            {-1, ControlKind::Label, 0, 10, 50, 8, kStyleNone, 0, kNoTextSlot, "b"},
            {8, ControlKind::Label, 0, 20, 50, 8, kStyleNone, 0, kNoTextSlot, "first"},
            {8, ControlKind::Label, 0, 30, 50, 8, kStyleNone, 0, kNoTextSlot, "second"},
        },
    };
    TemplateDialog dialog(layout, english_);
    EXPECT_EQ(dialog.Control(-1), nullptr);
    EXPECT_EQ(dialog.ControlText(8), "first");
    EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 4);
}

TEST_F(TemplateDialogTest, ClickRunsTheHandlerBoundLast) {
    TemplateDialog dialog(EditAndButtons(ControlKind::PushButton), english_);
    std::vector<std::string> ran;
    dialog.OnCommand(kButton, [&] { ran.push_back("first"); });
    dialog.OnCommand(kButton, [&] { ran.push_back("second"); });
    dialog.OnCommand(kOtherButton, [&] { ran.push_back("other"); });
    dialog.show();
    QTest::mouseClick(dialog.Control(kButton), Qt::LeftButton);
    dialog.ControlAs<QPushButton>(kOtherButton)->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "other"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TemplateDialogTest, UnboundOkAndCancelButtonsEndTheDialog) {
    const DialogTemplate layout{
        9, 200, 80, 0,
        {
            {kIdOk, ControlKind::DefaultPushButton, 0, 0, 50, 14, kStyleNone, 0, kNoTextSlot, "OK"},
            {kIdCancel, ControlKind::PushButton, 60, 0, 50, 14, kStyleNone, 0, kNoTextSlot, "X"},
            {3, ControlKind::PushButton, 120, 0, 50, 14, kStyleNone, 0, kNoTextSlot, "none"},
            {4, ControlKind::CheckBox, 0, 20, 50, 10, kStyleNone, 0, kNoTextSlot, "check"},
        },
    };
    TemplateDialog ok(layout, english_);
    ok.show();
    ok.ControlAs<QPushButton>(3)->click();  // a button without a handler does nothing
    EXPECT_TRUE(ok.isVisible());
    ok.ControlAs<QPushButton>(kIdOk)->click();
    EXPECT_FALSE(ok.isVisible());
    EXPECT_EQ(ok.result(), QDialog::Accepted);

    TemplateDialog cancel(layout, english_);
    cancel.show();
    cancel.ControlAs<QPushButton>(kIdCancel)->click();
    EXPECT_FALSE(cancel.isVisible());
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
}

TEST_F(TemplateDialogTest, CheckBoxClickSendsItsCommand) {
    const DialogTemplate layout{9, 200, 80, 0,
                                {{4, ControlKind::CheckBox, 0, 0, 80, 10, kStyleNone, 0,
                                  kNoTextSlot, "check"}}};
    TemplateDialog dialog(layout, english_);
    bool checkedInHandler = false;
    dialog.OnCommand(4, [&] { checkedInHandler = dialog.ControlAs<QCheckBox>(4)->isChecked(); });
    dialog.show();
    ClickIndicator(dialog.Control(4));
    EXPECT_TRUE(checkedInHandler);
}

struct EnterCase {
    const char* name;
    ControlKind buttonKind;
    int focus;
    bool buttonDisabled;
    Qt::Key key;
    const char* expectedCommand;  // "" for none
    bool expectOpen;
    QDialog::DialogCode expectedResult;
};

const EnterCase kEnterCases[] = {
    {"no default button: Enter ends the dialog", ControlKind::PushButton, kEdit, false,
     Qt::Key_Return, "", false, QDialog::Accepted},
    {"keypad Enter is Enter", ControlKind::PushButton, kEdit, false, Qt::Key_Enter, "", false,
     QDialog::Accepted},
    {"default button takes Enter", ControlKind::DefaultPushButton, kEdit, false, Qt::Key_Return,
     "button", true, QDialog::Rejected},
    {"focused push button takes Enter", ControlKind::DefaultPushButton, kOtherButton, false,
     Qt::Key_Return, "other", true, QDialog::Rejected},
    {"disabled default button swallows Enter", ControlKind::DefaultPushButton, kEdit, true,
     Qt::Key_Return, "", true, QDialog::Rejected},
    {"Escape cancels", ControlKind::DefaultPushButton, kEdit, false, Qt::Key_Escape, "", false,
     QDialog::Rejected},
    {"Escape on a button cancels", ControlKind::PushButton, kOtherButton, false, Qt::Key_Escape,
     "", false, QDialog::Rejected},
};

TEST_F(TemplateDialogTest, EnterAndEscapeActAsInThePlatformsDialogs) {
    for (const EnterCase& c : kEnterCases) {
        SCOPED_TRACE(c.name);
        TemplateDialog dialog(EditAndButtons(c.buttonKind), english_);
        std::string ran;
        dialog.OnCommand(kButton, [&] { ran += "button"; });
        dialog.OnCommand(kOtherButton, [&] { ran += "other"; });
        dialog.Control(kButton)->setEnabled(!c.buttonDisabled);
        dialog.setResult(QDialog::Rejected);
        ShowWithFocus(dialog, c.focus);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : dialog.Control(c.focus),
                        c.key);
        EXPECT_EQ(ran, c.expectedCommand);
        EXPECT_EQ(dialog.isVisible(), c.expectOpen);
        EXPECT_EQ(dialog.result(), c.expectedResult);
    }
}

TEST_F(TemplateDialogTest, EnterInAMultilineEditStartsANewLine) {
    const DialogTemplate layout{9, 200, 80, 0,
                                {{5, ControlKind::Edit, 0, 0, 100, 40, kStyleMultiline, 0,
                                  kNoTextSlot, ""}}};
    TemplateDialog dialog(layout, english_);
    ShowWithFocus(dialog, 5);
    QTest::keyClicks(dialog.Control(5), "ab");
    QTest::keyClick(dialog.Control(5), Qt::Key_Return);
    QTest::keyClicks(dialog.Control(5), "c");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ControlText(5), "ab\nc");
}

TEST_F(TemplateDialogTest, BoundOkAndCancelCommandsReplaceEndingTheDialog) {
    TemplateDialog dialog(EditAndButtons(ControlKind::PushButton), english_);
    int ok = 0;
    int cancel = 0;
    dialog.OnCommand(kIdOk, [&] { ++ok; });
    dialog.OnCommand(kIdCancel, [&] { ++cancel; });
    ShowWithFocus(dialog, kEdit);
    QTest::keyClick(dialog.Control(kEdit), Qt::Key_Return);
    QTest::keyClick(dialog.Control(kEdit), Qt::Key_Escape);
    dialog.close();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 2);
    EXPECT_TRUE(dialog.isVisible());
}

class RefusingDialog : public TemplateDialog {
public:
    using TemplateDialog::TemplateDialog;
    int okCalls = 0;
    int cancelCalls = 0;
    bool allowCancel = false;

protected:
    void OnOK() override { ++okCalls; }
    void OnCancel() override {
        ++cancelCalls;
        if (allowCancel) {
            TemplateDialog::OnCancel();
        }
    }
};

TEST_F(TemplateDialogTest, SubclassDecidesInOnOkAndOnCancelWhetherTheDialogEnds) {
    RefusingDialog dialog(EditAndButtons(ControlKind::PushButton), english_);
    ShowWithFocus(dialog, kEdit);
    QTest::keyClick(dialog.Control(kEdit), Qt::Key_Return);
    dialog.accept();
    QTest::keyClick(dialog.Control(kEdit), Qt::Key_Escape);
    dialog.close();  // the window's close box
    EXPECT_EQ(dialog.okCalls, 2);
    EXPECT_EQ(dialog.cancelCalls, 2);
    EXPECT_TRUE(dialog.isVisible());

    dialog.allowCancel = true;
    dialog.close();
    EXPECT_EQ(dialog.cancelCalls, 3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(TemplateDialogTest, GroupStyleStartsANewSetOfExclusiveRadioButtons) {
    const DialogTemplate layout{
        9, 200, 100, 0,
        {
            {1, ControlKind::RadioButton, 0, 0, 50, 10, kStyleGroup, 0, kNoTextSlot, "a1"},
            {2, ControlKind::RadioButton, 0, 12, 50, 10, kStyleNone, 0, kNoTextSlot, "a2"},
            {3, ControlKind::RadioButton, 0, 24, 50, 10, kStyleGroup, 0, kNoTextSlot, "b1"},
            {4, ControlKind::RadioButton, 0, 36, 50, 10, kStyleNone, 0, kNoTextSlot, "b2"},
            {5, ControlKind::Label, 0, 48, 50, 8, kStyleNone, 0, kNoTextSlot, "gap"},
            {6, ControlKind::RadioButton, 0, 60, 50, 10, kStyleNone, 0, kNoTextSlot, "c1"},
        },
    };
    TemplateDialog dialog(layout, english_);
    dialog.show();
    auto radio = [&](int id) { return dialog.ControlAs<QRadioButton>(id); };
    ClickIndicator(radio(1));
    ClickIndicator(radio(4));
    ClickIndicator(radio(6));
    EXPECT_TRUE(radio(1)->isChecked());
    EXPECT_TRUE(radio(4)->isChecked());
    EXPECT_TRUE(radio(6)->isChecked());
    ClickIndicator(radio(2));
    EXPECT_FALSE(radio(1)->isChecked());
    EXPECT_TRUE(radio(2)->isChecked());
    EXPECT_TRUE(radio(4)->isChecked());
    EXPECT_TRUE(radio(6)->isChecked());
}

}  // namespace
}  // namespace quillet::ui
