#pragma once
// CWlanDialog, dialog 169: the wireless network the Pi is to use and its passphrase, written as
// wpa.conf into a folder of the user's choice (normally a USB stick). The visible networks come
// off the user-interface thread; without any (or without NetworkManager) a name can still be
// typed.

#include "setup/dialogs/step_dialog.h"
#include "ui/background_runner.h"

#include <vector>

namespace quillet::setup {

class CWlanDialog final : public StepDialog {
    Q_OBJECT

public:
    explicit CWlanDialog(SetupSession& session);
    void OnContinue();
    [[nodiscard]] const std::vector<std::string>& Networks() const { return networks_; }
    [[nodiscard]] bool Working() const { return runner_.Busy(); }

private:
    ui::BackgroundRunner runner_;
    std::vector<std::string> networks_;
};

}  // namespace quillet::setup
