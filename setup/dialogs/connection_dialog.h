#pragma once
// CConnectionDialog, dialog 167: whether the Pi reaches the network by WLAN (the WLAN file comes
// first) or by cable.

#include "setup/dialogs/step_dialog.h"

namespace quillet::setup {

class CConnectionDialog final : public StepDialog {
    Q_OBJECT

public:
    explicit CConnectionDialog(SetupSession& session);
};

}  // namespace quillet::setup
