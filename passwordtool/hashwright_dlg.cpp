#include "passwordtool/hashwright_dlg.h"

#include "passwordtool/hashwright_template.h"
#include "passwordtool/password_forms.h"
#include "ui/dialog_title.h"

namespace quillet::hashwright {

CHashwrightDlg::CHashwrightDlg(const MessageTable& messages, SiteSettings site, QWidget* parent)
    : ui::TemplateDialog(HashwrightTemplate(), messages, parent), site_(std::move(site)) {
    SetIcon(kIconId);
    SetWindowText(ui::MainDialogTitle(messages, kTitleSlot));
    OnCommand(kGenerateButton, [this] { OnGenerate(); });
}

void CHashwrightDlg::OnGenerate() {
    // The entry field keeps what was typed; only the forms are made of the trimmed text.
    const PasswordForms forms = MakePasswordForms(ControlText(kPasswordEdit), site_);
    SetControlText(kHashField, forms.hash);
    SetControlText(kEncryptedField, forms.encrypted);
}

}  // namespace quillet::hashwright
