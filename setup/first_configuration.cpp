#include "setup/first_configuration.h"

#include "setup/setup_slots.h"
#include "setup/setup_texts.h"
#include "shared/message_table.h"
#include "shared/name_rule.h"
#include "shared/text_forms.h"
#include "shared/utf.h"

#include <algorithm>

namespace quillet::setup {
namespace {

// A sealed first configuration is 9 + t bytes, rounded up to whole blocks, and must fit the
// frame's length byte (at most 240).
constexpr std::size_t kFirstConfigurationTextMax = 231;

bool FitsField(const std::string& text) { return Utf16Length(text) <= kFirstProjectFieldMax; }

}  // namespace

bool ServerAnswers(SetupConnection& c, const std::string& address, std::uint16_t port) {
    std::string message;
    const bool ok = c.Connect(address, port) && c.Ping(message);
    c.Close();
    return ok;
}

std::optional<FoundServer> DiscoverServer(SetupConnection& c, const DiscoveryList& list) {
    for (const DiscoveredServer& entry : list.servers) {
        if (!ServerAnswers(c, entry.address, entry.port)) continue;
        FoundServer found;
        found.address = entry.address;
        found.port = entry.port;
        std::copy_n(list.key.begin(), found.discoveryKey.size(), found.discoveryKey.begin());
        return found;
    }
    return std::nullopt;
}

FoundServer VmServer(const VmPreConfiguration& vm, const SiteSettings& site) {
    FoundServer found;
    found.address = vm.serverIp;
    found.port = vm.serverPort;
    found.discoveryKey = VmDiscoveryKey(vm, site);
    found.isVm = true;
    found.wwwPort = std::to_string(vm.wwwPort);
    return found;
}

std::string TrimmedBlanks(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

int ReadServerSecrets(SetupConnection& c, const FoundServer& server, ServerSecrets& s) {
    int failed = 0;
    GlobalKeyResult key = GlobalKeyResult::Failed;
    if (!c.Connect(server.address, server.port)) failed = slot::kUnableToConnect;
    else if ((key = c.ReadGlobalKey(server.discoveryKey, s.globalKey)) == GlobalKeyResult::AlreadySetUp)
        failed = slot::kAlreadySetUp;
    else if (key != GlobalKeyResult::Read) failed = slot::kCannotReadGlobalKey;
    else if (!c.ReadRemotePassword(s.globalKey, s.remotePassword)) failed = slot::kCannotReadRemotePassword;
    else if (!c.ReadServerVersion(s.globalKey, s.version)) failed = slot::kFailedToReadVersion;
    else if (!c.ReadMachineIdentifier(s.globalKey, s.machineIdentifier)) failed = slot::kFailedToReadIdentifier;
    c.Close();
    return failed;
}

bool ServerIsSetUp(SetupConnection& c, const FoundServer& server, const std::string& globalKey) {
    protocol::SetupStatus status;
    const bool setUp = c.Connect(server.address, server.port) && c.ReadSetupStatus(globalKey, status) &&
                       status.alreadySetUp;
    c.Close();
    return setUp;
}

std::string CheckFirstProject(const FirstProject& f, const std::string& globalKey, const MessageTable& messages) {
    if (f.project.empty() || f.user.empty() || f.password.empty()) return messages[slot::kFillInAllFields];
    if (!IsValidName(f.project) || !IsValidName(f.user) || !FitsField(f.project) || !FitsField(f.user))
        return TextOf(messages, SetupText::NameNotAllowed);
    // The password and the e-mail address also stand in one-byte lengths of their own forms
    // (the stored encrypted text holds at most 127 bytes).
    const std::size_t total = globalKey.size() + f.project.size() + f.user.size() + f.password.size() + f.email.size();
    if (!FitsField(f.password) || f.password.size() > 127 || f.email.size() > 127 || total > kFirstConfigurationTextMax)
        return TextOf(messages, SetupText::TextsTooLong);
    return {};
}

ClientPreConfiguration PreConfigurationFor(const FoundServer& server, const ServerSecrets& secrets,
                                           const FirstProject& first, const SiteSettings& site) {
    ClientPreConfiguration v;
    v.server = server.address;
    v.listenPort = std::to_string(server.port);
    v.globalKey = EncryptText(secrets.globalKey, site);
    v.passwordRemote = EncryptText(secrets.remotePassword, site);
    v.isVm = server.isVm;
    v.wwwPort = server.isVm ? server.wwwPort : "80";
    v.relayServiceIdentifier = secrets.machineIdentifier;
    v.projectName = first.project;
    v.userName = first.user;
    v.userPassword = EncryptText(first.password, site);
    return v;
}

int SendFirstProject(SetupConnection& c, const FoundServer& server, const std::string& globalKey,
                     const FirstProject& first) {
    if (!c.Connect(server.address, server.port)) return slot::kUnableToConnect;
    const FirstConfigurationResult r =
        c.SendFirstConfiguration({globalKey, first.project, first.user, first.password, first.email});
    c.Close();
    switch (r) {
        case FirstConfigurationResult::Sent: return slot::kDataTransmitted;
        case FirstConfigurationResult::AlreadySetUp: return slot::kAlreadySetUp;
        case FirstConfigurationResult::Failed: break;
    }
    return slot::kTransmissionFailed;
}

}  // namespace quillet::setup
