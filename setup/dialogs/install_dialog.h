#pragma once
// CInstallDialog, dialog 134: the installation's log, line by line in green, while the
// application's install job runs; the button shows "Wait..." until it ends, then "Done", and
// leads back to a fresh main dialog at any time (the installation goes on).

#include "setup/dialogs/step_dialog.h"

namespace quillet::setup {

class CInstallDialog final : public StepDialog {
    Q_OBJECT

public:
    static constexpr int kMaxLogLines = 500;

    explicit CInstallDialog(SetupSession& session);
    void AppendLog(const std::string& text);
    [[nodiscard]] bool Finished() const { return finished_; }

private:
    bool finished_ = false;
};

}  // namespace quillet::setup
