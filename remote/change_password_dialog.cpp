#include "remote/change_password_dialog.h"

#include "remote/remote_templates.h"
#include "remote/trimmed_text.h"
#include "shared/message_table.h"
#include "ui/dialog_title.h"
#include "ui/prompter.h"

namespace quillet::remote {

CChangePasswordDialog::CChangePasswordDialog(const MessageTable& messages, ui::Prompter& prompter,
                                             const std::string& presetOldPassword,
                                             QWidget* parent)
    : ui::TemplateDialog(ChangePasswordTemplate(), messages, parent), prompter_(prompter) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetIcon(kIconId);
    SetWindowText(ui::MainDialogTitle(messages, slot::kChangePasswordTitle));
    if (!presetOldPassword.empty()) SetControlText(kOldPasswordEdit, presetOldPassword);
    OnCommand(kChangeOkButton, [this] { OnOkButton(); });
    OnCommand(kChangeCancelButton, [this] { QDialog::done(QDialog::Rejected); });
}

void CChangePasswordDialog::OnOkButton() {
    const std::string oldPassword = TrimmedControlText(*this, kOldPasswordEdit);
    const std::string newPassword = TrimmedControlText(*this, kNewPasswordEdit);
    const std::string repeated = TrimmedControlText(*this, kRepeatEdit);
    const std::string title = ui::MainDialogTitle(Messages(), slot::kChangePasswordTitle);
    if (oldPassword.empty() || newPassword.empty() || repeated.empty()) {
        (void)prompter_.ShowMessage({title, Messages()[slot::kFillInAllFields],
                                     ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    if (newPassword != repeated) {
        (void)prompter_.ShowMessage({title, Messages()[slot::kNotCorrectlyRepeated],
                                     ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    oldPassword_ = oldPassword;
    newPassword_ = newPassword;
    QDialog::done(QDialog::Accepted);
}

void CChangePasswordDialog::OnOK() { OnOkButton(); }

}  // namespace quillet::remote
