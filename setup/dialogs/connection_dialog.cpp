#include "setup/dialogs/connection_dialog.h"

#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "shared/message_table.h"

namespace quillet::setup {

CConnectionDialog::CConnectionDialog(SetupSession& session)
    : StepDialog(ConnectionTemplate(), session, slot::kRasPiConnection) {
    session_.server.reset();  // a Pi is found by the discovery step
    OnCommand(kWifiButton, [this] { Go(Step::Wlan); });
    OnCommand(kCableButton, [this] { Go(Step::Discovery); });
    OnCommand(kConnectionCancel, [this] { Go(Step::Main); });
}

}  // namespace quillet::setup
