#pragma once
// CChangePassword (template 131): the project and user to change, the old password once and the
// new one twice, each field at most 30 characters. Only its two buttons end it: Enter, Escape and
// the close box do nothing.

#include "ui/template_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {
class ProjectRecord;
}

namespace quillet::ui {
class Prompter;
}

namespace quillet::shell {

inline constexpr int kMaxComboProjects = 1023;

class CChangePassword final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // messages, prompter and projects must outlive the dialog.
    CChangePassword(const MessageTable& messages, ui::Prompter& prompter,
                    const std::vector<std::unique_ptr<ProjectRecord>>& projects, QWidget* parent = nullptr);

    // Button 1008: ends with Accepted when all three trimmed fields are filled and the new password
    // is repeated exactly; otherwise a message box, and the dialog stays open.
    void OnOkButton();

    // Valid after Accepted: the chosen project (null without projects) and the trimmed passwords.
    [[nodiscard]] ProjectRecord* ChosenProject() const;
    [[nodiscard]] const std::string& OldPassword() const { return oldPassword_; }
    [[nodiscard]] const std::string& NewPassword() const { return newPassword_; }

protected:
    void OnOK() override {}
    void OnCancel() override {}

private:
    ui::Prompter& prompter_;
    std::vector<ProjectRecord*> listed_;  // by combo position
    int selected_ = 0;
    std::string oldPassword_;
    std::string newPassword_;
};

}  // namespace quillet::shell
