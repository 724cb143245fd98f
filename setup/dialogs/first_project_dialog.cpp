#include "setup/dialogs/first_project_dialog.h"

#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "setup/vendor_lookups.h"
#include "shared/client_pre_configuration.h"
#include "shared/message_table.h"
#include "ui/prompter.h"

#include <QLineEdit>

#include <memory>

namespace quillet::setup {

CServerRaspiDialog::CServerRaspiDialog(SetupSession& session)
    : StepDialog(FirstProjectTemplate(), session, slot::kSetupRasPi) {
    OnCommand(kFirstProjectContinue, [this] { OnContinue(); });
    OnCommand(kFirstProjectCancel, [this] { OnCancel(); });
    timer_.setInterval(session_.timing.setupTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTick(); });
    auto email = std::make_shared<std::string>();
    auto setUp = std::make_shared<bool>(false);
    SetupSession& s = session_;
    (void)runner_.Start(
        [&s, email, setUp] {
            *email = FetchAdminEmail(s.vendor, s.secrets.machineIdentifier);
            if (!s.server || s.server->address.empty() || s.server->port == 0) return;
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *setUp = ServerIsSetUp(connection, *s.server, s.secrets.globalKey);
        },
        [this, email, setUp] {
            email_ = *email;
            if (*setUp) {
                Tell(session_.messages[slot::kAlreadySetUp]);
                return Go(Step::Main);
            }
            timer_.start();
        });
}

void CServerRaspiDialog::ClearTimerState() {
    waiting_ = false;
    connecting_ = false;
    ticks_ = 0;
    triesLeft_ = 0;
}

void CServerRaspiDialog::OnCancel() {
    ClearTimerState();
    timer_.stop();
    Go(Step::Main);
}

void CServerRaspiDialog::BackToIdle() {
    ClearTimerState();
    busy_ = false;
    SetControlText(kFirstProjectContinue, session_.messages[slot::kContinue]);
}

void CServerRaspiDialog::OnContinue() {
    FirstProject first{TrimmedBlanks(ControlText(kProjectEdit)), TrimmedBlanks(ControlText(kUserEdit)),
                       TrimmedBlanks(ControlText(kPasswordEdit)), email_};
    if (const std::string refused = CheckFirstProject(first, session_.secrets.globalKey, session_.messages);
        !refused.empty())
        return Tell(refused);
    if (busy_) return;
    first_ = first;
    busy_ = true;
    SetControlText(kFirstProjectContinue, session_.messages[slot::kWait]);
    ClearTimerState();
    waiting_ = true;
}

void CServerRaspiDialog::OnTick() {
    if (runner_.Busy()) return;
    if (waiting_ && ++ticks_ >= kWaitingTicks) {
        waiting_ = false;
        connecting_ = true;
        triesLeft_ = kConnectTries;
    }
    if (!connecting_) return;
    auto reached = std::make_shared<bool>(false);
    SetupSession& s = session_;
    const FoundServer server = *session_.server;
    (void)runner_.Start(
        [&s, server, reached] {
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *reached = connection.Connect(server.address, server.port);
        },
        [this, reached] {
            if (!connecting_) return;  // cancelled meanwhile
            if (*reached) {
                connecting_ = false;
                return OnConnected();
            }
            if (--triesLeft_ > 0) return;
            BackToIdle();
            Tell(session_.messages[slot::kUnableToConnect]);
        });
}

void CServerRaspiDialog::OnConnected() {
    const MessageTable& m = session_.messages;
    Tell(m[slot::kFileWillBeCreated]);
    const auto path = session_.prompter.SaveFile(
        {WindowText(), DefaultPreConfigurationName(first_.project, first_.user), {{"XML files", "*.xml"}, {"All files", "*"}}});
    if (!path) {
        Tell(m[slot::kCancel]);
        return OnCancel();
    }
    if (!WriteClientPreConfiguration(*path, PreConfigurationFor(*session_.server, session_.secrets, first_, session_.site))) {
        // Busy stays set: only "Cancel" leads on, as the message asks the user to start again.
        return Tell(m[slot::kFailedToCreatePreConfiguration]);
    }
    Tell(m[slot::kPreConfigurationCreated]);
    auto outcome = std::make_shared<int>(0);
    SetupSession& s = session_;
    const FoundServer server = *session_.server;
    const FirstProject first = first_;
    (void)runner_.Start(
        [&s, server, first, outcome] {
            SetupConnection connection({s.shared, s.timing, s.messages, s.site});
            *outcome = SendFirstProject(connection, server, s.secrets.globalKey, first);
        },
        [this, outcome] {
            Tell(session_.messages[*outcome]);
            if (*outcome == slot::kDataTransmitted || *outcome == slot::kAlreadySetUp) {
                BackToIdle();
                timer_.stop();
                return Go(Step::Main);
            }
            BackToIdle();
        });
}

}  // namespace quillet::setup
