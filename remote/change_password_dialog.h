#pragma once
// Dialog 130: old password, new password and its repetition. It has no close box, and a close
// request by the window system is ignored: only "OK" (after its checks) and "Cancel" end it.

#include "ui/template_dialog.h"

#include <string>

namespace quillet::ui {
class Prompter;
}

namespace quillet::remote {

class CChangePasswordDialog final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // `messages` and `prompter` must outlive the dialog. A non-empty preset is shown as the old
    // password.
    CChangePasswordDialog(const MessageTable& messages, ui::Prompter& prompter,
                          const std::string& presetOldPassword, QWidget* parent = nullptr);

    // Trimmed; valid after the dialog ended with QDialog::Accepted.
    [[nodiscard]] const std::string& OldPassword() const { return oldPassword_; }
    [[nodiscard]] const std::string& NewPassword() const { return newPassword_; }

    // Command 1010: ends with Accepted only when all three fields are filled and the new
    // password is repeated exactly.
    void OnOkButton();

protected:
    // Enter runs the same checks as the OK button.
    void OnOK() override;
    // Escape and the window system's close request are ignored.
    void OnCancel() override {}

private:
    ui::Prompter& prompter_;
    std::string oldPassword_;
    std::string newPassword_;
};

}  // namespace quillet::remote
