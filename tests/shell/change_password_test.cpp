// The change-password dialog: the project list, the field checks and what does not end it.

#include "client/shell/change_password.h"
#include "client/shell/shell_templates.h"
#include "client/sync/project_record.h"
#include "shared/message_table.h"
#include "tests/ui/qt_test_application.h"
#include "ui/scripted_prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet::shell {
namespace {

class ChangePasswordTest : public ::testing::Test {
protected:
    ChangePasswordTest() {
        test::TestApplication();
        LoadMessageTable(messages, 0x0409);
        for (const char* user : {"anna", "bob", "anna"}) {
            auto record = std::make_unique<ProjectRecord>();
            record->projectName = "Office";
            record->userName = user;
            projects.push_back(std::move(record));
        }
    }
    void Fill(CChangePassword& dialog, const char* oldPassword, const char* newPassword, const char* repeated) {
        dialog.SetControlText(kOldPasswordEdit, oldPassword);
        dialog.SetControlText(kNewPasswordEdit, newPassword);
        dialog.SetControlText(kRepeatEdit, repeated);
    }
    MessageTable messages;
    ui::ScriptedPrompter prompter;
    std::vector<std::unique_ptr<ProjectRecord>> projects;
};

TEST_F(ChangePasswordTest, ListsEveryProjectAndTheChosenPositionDecides) {
    CChangePassword dialog(messages, prompter, projects);
    EXPECT_EQ(dialog.WindowText(), "Quillet - Change password");
    auto* combo = dialog.ControlAs<QComboBox>(kProjectCombo);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0).toStdString(), "Office / anna");
    EXPECT_EQ(combo->itemText(2).toStdString(), "Office / anna");
    EXPECT_EQ(dialog.ChosenProject(), projects[0].get());
    combo->setCurrentIndex(2);
    Fill(dialog, "old", "new", "new");
    dialog.SendCommand(kChangeOkButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenProject(), projects[2].get());
}

TEST_F(ChangePasswordTest, OkChecksTheTrimmedFields) {
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* box;  // nullptr: accepted
    };
    const Case cases[] = {
        {"", "new", "new", "Fill in all fields"},
        {"old", "   ", "new", "Fill in all fields"},
        {"old", "new", "", "Fill in all fields"},
        {"old", "Secret", "secret", "New password not correctly repeated!"},
        {"  old ", " new pw ", "new pw  ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "|" + c.newPassword + "|" + c.repeated);
        ui::ScriptedPrompter answers;
        CChangePassword dialog(messages, answers, projects);
        dialog.show();
        Fill(dialog, c.oldPassword, c.newPassword, c.repeated);
        if (c.box != nullptr) answers.QueueAnswer(ui::MessageAnswer::Ok);
        dialog.SendCommand(kChangeOkButton);
        if (c.box != nullptr) {
            ASSERT_EQ(answers.Asked().size(), 1u);
            EXPECT_EQ(answers.Asked()[0].message.text, c.box);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(answers.Asked().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.OldPassword(), "old");
            EXPECT_EQ(dialog.NewPassword(), "new pw");
        }
        EXPECT_TRUE(answers.AllAsScripted());
    }
}

TEST_F(ChangePasswordTest, FieldsTakeAtMostThirtyCharacters) {
    CChangePassword dialog(messages, prompter, projects);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const int id : {kOldPasswordEdit, kNewPasswordEdit, kRepeatEdit}) {
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        QTest::keyClicks(edit, QString(31, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), 30);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);  // bullets, never the password
    }
}

TEST_F(ChangePasswordTest, EnterEscapeAndClosingDoNothing) {
    CChangePassword dialog(messages, prompter, projects);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Fill(dialog, "old", "new", "new");
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(prompter.Asked().empty());
    dialog.SendCommand(kChangeCancelButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace quillet::shell
