#include "setup/dialogs/server_kind_dialog.h"

#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "shared/vm_pre_configuration.h"
#include "ui/prompter.h"

#include <memory>

namespace quillet::setup {

std::vector<ui::FileFilter> VmFileFilters(const MessageTable& messages) {
    return {{messages[added_slot::kVmFiles], "*.vm;*.xml"}, {"All files", "*"}};
}

CRaspi_VM_Dialog::CRaspi_VM_Dialog(SetupSession& session)
    : StepDialog(ServerKindTemplate(), session, slot::kRasPiOrVm) {
    OnCommand(kRasPiButton, [this] { Go(Step::Connection); });
    OnCommand(kVmButton, [this] { OnVm(); });
    OnCommand(kServerKindCancel, [this] { Go(Step::Main); });
}

void CRaspi_VM_Dialog::OnVm() {
    if (runner_.Busy()) return;
    const MessageTable& m = session_.messages;
    Tell(m[slot::kVmFileNeeded]);
    const auto path = session_.prompter.OpenFile({WindowText(), "", VmFileFilters(m)});
    if (!path) return;
    const auto vm = ReadVmPreConfiguration(*path);
    if (!vm) return Tell(m[slot::kInvalidVmConfiguration]);
    auto found = std::make_shared<FoundServer>(VmServer(*vm, session_.site));
    auto answered = std::make_shared<bool>(false);
    SetupSession& s = session_;
    SetControlText(kServerKindText, "\n" + m[slot::kConnectingToRasPi]);
    (void)runner_.Start(
        [&s, found, answered] {
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *answered = ServerAnswers(connection, found->address, found->port);
        },
        [this, found, answered] {
            SetControlText(kServerKindText, session_.messages[slot::kRasPiOrVmQuestion]);
            if (!*answered) return Tell(session_.messages[slot::kFailedToConnect]);
            session_.server = *found;
            Go(Step::Discovery);
        });
}

}  // namespace quillet::setup
