#pragma once
// CRaspiDialog, dialog 143: finds the server (the vendor's list of servers on the local network,
// or the one a VM file named), then reads its global key, remote password, version and machine
// identifier. Both run off the user-interface thread; the status text says what is going on.

#include "setup/dialogs/step_dialog.h"
#include "ui/background_runner.h"

namespace quillet::setup {

class CRaspiDialog final : public StepDialog {
    Q_OBJECT

public:
    explicit CRaspiDialog(SetupSession& session);
    void OnContinue();
    [[nodiscard]] bool Working() const { return runner_.Busy(); }

private:
    void ShowFound();

    ui::BackgroundRunner runner_;
};

}  // namespace quillet::setup
