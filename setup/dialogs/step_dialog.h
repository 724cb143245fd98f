#pragma once
// One step of the setup: a dialog that, when it ends, names the step to run next. The controller
// runs one step at a time, so no dialog is ever opened from inside another's modal loop. Cancel
// and closing the window lead back to a fresh main dialog.

#include "setup/dialogs/setup_session.h"
#include "ui/template_dialog.h"

namespace quillet::setup {

enum class Step { Main, ServerKind, Connection, Wlan, Discovery, FirstProject, Install, End };

class StepDialog : public ui::TemplateDialog {
    Q_OBJECT

public:
    StepDialog(const ui::DialogTemplate& dialogTemplate, SetupSession& session, int titleSlot);

    [[nodiscard]] Step Next() const { return next_; }

protected:
    // Ends this step; the controller runs `next`.
    void Go(Step next);
    void OnOK() override {}
    void OnCancel() override { Go(Step::Main); }
    // A message box of this step.
    void Tell(const std::string& text);

    SetupSession& session_;

private:
    Step next_ = Step::Main;
};

}  // namespace quillet::setup
