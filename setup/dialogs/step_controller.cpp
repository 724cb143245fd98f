#include "setup/dialogs/step_controller.h"

#include "setup/dialogs/connection_dialog.h"
#include "setup/dialogs/discovery_dialog.h"
#include "setup/dialogs/first_project_dialog.h"
#include "setup/dialogs/install_dialog.h"
#include "setup/dialogs/main_dialog.h"
#include "setup/dialogs/server_kind_dialog.h"
#include "setup/dialogs/wlan_dialog.h"

namespace quillet::setup {

std::unique_ptr<StepDialog> MakeStepDialog(Step step, SetupSession& session) {
    switch (step) {
        case Step::Main: return std::make_unique<CQuilletSetupDlg>(session);
        case Step::ServerKind: return std::make_unique<CRaspi_VM_Dialog>(session);
        case Step::Connection: return std::make_unique<CConnectionDialog>(session);
        case Step::Wlan: return std::make_unique<CWlanDialog>(session);
        case Step::Discovery: return std::make_unique<CRaspiDialog>(session);
        case Step::FirstProject: return std::make_unique<CServerRaspiDialog>(session);
        case Step::Install: return std::make_unique<CInstallDialog>(session);
        case Step::End: break;
    }
    return nullptr;
}

void RunSteps(SetupSession& session) {
    Step step = Step::Main;
    while (auto dialog = MakeStepDialog(step, session)) {
        dialog->exec();
        step = dialog->Next();
    }
}

}  // namespace quillet::setup
