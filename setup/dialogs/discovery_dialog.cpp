#include "setup/dialogs/discovery_dialog.h"

#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "setup/vendor_lookups.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <QWidget>

#include <memory>

namespace quillet::setup {

CRaspiDialog::CRaspiDialog(SetupSession& session) : StepDialog(DiscoveryTemplate(), session, slot::kSetupRasPi) {
    OnCommand(kDiscoveryContinue, [this] { OnContinue(); });
    OnCommand(kDiscoveryCancel, [this] { Go(Step::Main); });
    SetControlText(kDiscoveryStatus, "\n" + session_.messages[slot::kScanning]);
    Control(kDiscoveryContinue)->setEnabled(false);
    if (session_.server) {
        ShowFound();
        return;
    }
    auto found = std::make_shared<std::optional<FoundServer>>();
    SetupSession& s = session_;
    (void)runner_.Start(
        [&s, found] {
            const auto list = FetchDiscoveryList(s.vendor, s.site.discoveryMask);
            if (!list) return;
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *found = DiscoverServer(connection, *list);
        },
        [this, found] {
            session_.server = *found;
            if (session_.server) ShowFound();
            else SetControlText(kDiscoveryStatus, session_.messages[slot::kNoServerFound]);
        });
}

void CRaspiDialog::ShowFound() {
    const MessageTable& m = session_.messages;
    SetControlText(kDiscoveryStatus, m[slot::kServerFound] + "\n" + m[slot::kServerAddress] + ": " +
                                         session_.server->address + "\n" + m[slot::kPort] + ": " +
                                         std::to_string(session_.server->port));
    Control(kDiscoveryContinue)->setEnabled(true);
    Control(kDiscoveryContinue)->setFocus();
}

void CRaspiDialog::OnContinue() {
    if (runner_.Busy() || !session_.server) return;
    SetControlText(kDiscoveryStatus, "\n" + session_.messages[slot::kConnectingToRasPi]);
    auto secrets = std::make_shared<ServerSecrets>();
    auto failed = std::make_shared<int>(0);
    SetupSession& s = session_;
    const FoundServer server = *session_.server;
    (void)runner_.Start(
        [&s, server, secrets, failed] {
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *failed = ReadServerSecrets(connection, server, *secrets);
        },
        [this, secrets, failed] {
            if (*failed != 0) {
                ShowFound();
                return Tell(session_.messages[*failed]);
            }
            session_.secrets = *secrets;
            Go(Step::FirstProject);
        });
}

}  // namespace quillet::setup
