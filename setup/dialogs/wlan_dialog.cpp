#include "setup/dialogs/wlan_dialog.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/wifi_networks.h"
#include "setup/dialogs/setup_templates.h"
#include "setup/first_configuration.h"
#include "setup/setup_slots.h"
#include "setup/setup_texts.h"
#include "setup/wlan_file.h"
#include "shared/message_table.h"
#include "ui/prompter.h"

#include <QComboBox>

#include <memory>

namespace quillet::setup {

CWlanDialog::CWlanDialog(SetupSession& session) : StepDialog(WlanTemplate(), session, slot::kRasPiWifi) {
    OnCommand(kWlanContinue, [this] { OnContinue(); });
    OnCommand(kWlanCancel, [this] { Go(Step::Main); });
    if (auto* combo = ControlAs<QComboBox>(kSsidCombo)) combo->setEditable(true);
    auto found = std::make_shared<std::vector<std::string>>();
    const int timeoutMs = session_.timing.setupNetworkListMs;
    (void)runner_.Start(
        [found, timeoutMs] {
            if (const auto text = platform::WifiNetworkListText(timeoutMs)) *found = ParseNmcliSsids(*text);
        },
        [this, found] {
            networks_ = *found;
            if (networks_.empty()) return Tell(session_.messages[slot::kNoWifiFound]);
            if (auto* combo = ControlAs<QComboBox>(kSsidCombo)) {
                for (const std::string& name : networks_) combo->addItem(QString::fromStdString(name));
                combo->setCurrentIndex(0);
            }
        });
}

void CWlanDialog::OnContinue() {
    const MessageTable& m = session_.messages;
    const std::string passphrase = TrimmedBlanks(ControlText(kPassphraseEdit));
    auto* combo = ControlAs<QComboBox>(kSsidCombo);
    // A listed name is taken byte for byte as stored; a typed one as typed.
    const int index = combo ? combo->currentIndex() : -1;
    const std::string typed = combo ? combo->currentText().toStdString() : "";
    const std::string ssid = index >= 0 && index < static_cast<int>(networks_.size()) &&
                                     QString::fromStdString(networks_[index]) == combo->currentText()
                                 ? networks_[index]
                                 : typed;
    if (passphrase.empty() || ssid.empty()) return Tell(m[slot::kFillInAllFields]);
    if (!IsValidPassphrase(passphrase)) return Tell(TextOf(m, SetupText::PassphraseRule));
    if (!SsidValue(ssid)) return Tell(m[slot::kUnableToCreateWifiFile]);
    Tell(m[slot::kWifiFileComing]);
    const auto folder = session_.prompter.ChooseFolder({m[slot::kWifiFolderTitle], platform::HomeFolder()});
    if (!folder || folder->empty() || !WriteWpaConf(*folder, ssid, passphrase))
        return Tell(m[slot::kUnableToCreateWifiFile]);
    Tell(m[slot::kWifiFileCreated]);
    Go(Step::Discovery);
}

}  // namespace quillet::setup
