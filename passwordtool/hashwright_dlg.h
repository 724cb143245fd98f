#pragma once
// The password tool's one window: type a password, press "Generate", read its server hash and
// its stored encrypted form.

#include "shared/site_settings.h"
#include "ui/template_dialog.h"

namespace quillet {
class MessageTable;
}

namespace quillet::hashwright {

class CHashwrightDlg final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // `messages` must be loaded and outlive the dialog.
    CHashwrightDlg(const MessageTable& messages, SiteSettings site, QWidget* parent = nullptr);

    // Command 1001.
    void OnGenerate();

private:
    SiteSettings site_;
};

}  // namespace quillet::hashwright
