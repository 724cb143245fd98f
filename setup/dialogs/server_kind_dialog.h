#pragma once
// CRaspi_VM_Dialog, dialog 171: a Pi on the local network, or a virtual server whose file the
// vendor sent. The VM path checks the file before any network access and pings the server off
// the user-interface thread.

#include "setup/dialogs/step_dialog.h"
#include "ui/background_runner.h"
#include "ui/prompter.h"

#include <vector>

namespace quillet::setup {

// The filters of the picker for the VM file: the vendor ships it as NAME.vm, one made by hand
// may be .xml.
[[nodiscard]] std::vector<ui::FileFilter> VmFileFilters(const MessageTable& messages);

class CRaspi_VM_Dialog final : public StepDialog {
    Q_OBJECT

public:
    explicit CRaspi_VM_Dialog(SetupSession& session);
    void OnVm();
    [[nodiscard]] bool Working() const { return runner_.Busy(); }

private:
    ui::BackgroundRunner runner_;
};

}  // namespace quillet::setup
