// Dialog 130: its controls, its checks, and that only its own buttons end it.

#include "remote/change_password_dialog.h"

#include "remote_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace quillet::remote::test {
namespace {

class ChangePasswordDialogTest : public testing::Test {
protected:
    ChangePasswordDialogTest() {
        quillet::test::TestApplication();
        LoadMessageTable(messages_, 0x0409);
    }

    std::unique_ptr<CChangePasswordDialog> Open(const std::string& preset = "") {
        auto dialog = std::make_unique<CChangePasswordDialog>(messages_, prompter_, preset);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static void Fill(CChangePasswordDialog& dialog, const std::string& oldPassword,
                     const std::string& newPassword, const std::string& repeated) {
        dialog.SetControlText(kOldPasswordEdit, oldPassword);
        dialog.SetControlText(kNewPasswordEdit, newPassword);
        dialog.SetControlText(kRepeatEdit, repeated);
    }

    MessageTable messages_;
    ui::ScriptedPrompter prompter_;
};

TEST_F(ChangePasswordDialogTest, ShowsItsControlsAndThePresetOldPassword) {
    const auto dialog = Open("current-pw");
    const std::pair<int, const char*> texts[] = {
        {kOldPasswordLabel, "Old password"}, {kNewPasswordLabel, "New password"},
        {kRepeatLabel, "Repeat"},            {kChangeOkButton, "OK"},
        {kChangeCancelButton, "Cancel"},     {kOldPasswordEdit, "current-pw"},
        {kNewPasswordEdit, ""},              {kRepeatEdit, ""}};
    for (const auto& [id, text] : texts) {
        SCOPED_TRACE(id);
        ASSERT_NE(dialog->Control(id), nullptr);
        EXPECT_EQ(dialog->ControlText(id), text);
    }
    for (const int id : {kOldPasswordEdit, kNewPasswordEdit, kRepeatEdit}) {
        auto* edit = dialog->ControlAs<QLineEdit>(id);
        EXPECT_EQ(edit->maxLength(), 30);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);  // bullets, never the password
    }
    EXPECT_EQ(dialog->WindowText(), "Quillet - Change password");
    EXPECT_EQ(dialog->TemplateId(), kChangeDialogId);
    const ui::DialogBaseUnits base = dialog->BaseUnits();
    EXPECT_EQ(dialog->size(), QSize(ui::HorizontalUnitsToPixels(311, base),
                                    ui::VerticalUnitsToPixels(130, base)));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ChangePasswordDialogTest, OkEndsOnlyWithThreeFieldsAndAnExactRepetition) {
    struct OkCase {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* box;  // nullptr: the dialog ends with OK
    };
    const OkCase cases[] = {
        {"old", "Secret", "Secret", nullptr},
        {"  old ", " Secret", "Secret  ", nullptr},  // blanks around do not count
        {"old", "Secret", "secret", "New password not correctly repeated!"},
        {"old", "Secret", "SECRET", "New password not correctly repeated!"},
        {"old", "Sec ret", "Secret", "New password not correctly repeated!"},
        {"", "Secret", "Secret", "Fill in all fields"},
        {"old", "   ", "   ", "Fill in all fields"},
        {"old", "Secret", "", "Fill in all fields"},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(std::string(c.newPassword) + "/" + c.repeated);
        ui::ScriptedPrompter prompter;
        CChangePasswordDialog dialog(messages_, prompter, "");
        dialog.show();
        Fill(dialog, c.oldPassword, c.newPassword, c.repeated);
        if (c.box) prompter.QueueAnswer(ui::MessageAnswer::Ok);
        dialog.ControlAs<QPushButton>(kChangeOkButton)->click();
        EXPECT_TRUE(prompter.AllAsScripted());
        if (c.box) {
            ASSERT_EQ(prompter.Asked().size(), 1u);
            EXPECT_EQ(prompter.Asked()[0].message.text, c.box);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.OldPassword(), "old");
            EXPECT_EQ(dialog.NewPassword(), "Secret");
        }
    }
}

TEST_F(ChangePasswordDialogTest, EnterRunsTheChecksOfOk) {
    const auto dialog = Open();
    Fill(*dialog, "old", "a", "b");
    prompter_.QueueAnswer(ui::MessageAnswer::Ok);
    QTest::keyClick(dialog->Control(kRepeatEdit), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompter_.AllAsScripted());
}

TEST_F(ChangePasswordDialogTest, CloseRequestAndEscapeAreIgnored) {
    const auto dialog = Open();
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->ControlAs<QPushButton>(kChangeCancelButton)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(prompter_.Asked().empty());
}

// The main dialog's "Change..." with the real dialog 130, typed into by the user.
TEST_F(ChangePasswordDialogTest, MainDialogPresetsTheCurrentPasswordAndCancelSendsNothing) {
    SiteSettings site = SiteSettings::BuiltIn();
    protocol::Timing timing;
    TempFolder work;
    CQuilletServerRemoteDlg main(messages_, site, timing, prompter_, work.Path());
    main.show();
    main.SetControlText(kPasswordEdit, "  current ");
    main.SetControlText(kStatusLine, "Ping success");
    std::string shownOld;
    bool seen = false;
    QTimer::singleShot(0, &main, [&] {
        auto* dialog = qobject_cast<CChangePasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        shownOld = dialog->ControlText(kOldPasswordEdit);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        dialog->ControlAs<QPushButton>(kChangeCancelButton)->click();
    });
    main.SendCommand(kChangeButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(shownOld, "current");
    EXPECT_EQ(main.ControlText(kStatusLine), "");
    EXPECT_FALSE(main.ActionRunning());
    EXPECT_TRUE(prompter_.Asked().empty());
}

}  // namespace
}  // namespace quillet::remote::test
