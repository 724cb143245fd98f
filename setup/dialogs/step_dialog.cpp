#include "setup/dialogs/step_dialog.h"

#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "shared/message_table.h"
#include "ui/dialog_title.h"
#include "ui/prompter.h"

namespace quillet::setup {

StepDialog::StepDialog(const ui::DialogTemplate& dialogTemplate, SetupSession& session, int titleSlot)
    : ui::TemplateDialog(dialogTemplate, session.messages), session_(session) {
    SetIcon(kSetupIcon);
    SetWindowText(ui::MainDialogTitle(session.messages, titleSlot));
}

void StepDialog::Go(Step next) {
    next_ = next;
    done(QDialog::Accepted);
}

void StepDialog::Tell(const std::string& text) {
    (void)session_.prompter.ShowMessage({WindowText(), text, ui::MessageButtons::Ok, ui::MessageIcon::None});
}

}  // namespace quillet::setup
