#pragma once
// The first configuration of a server, without any window: reading a found server's secrets,
// checking the first project before anything is written, the client pre-configuration it
// leads to, and the transmission. The dialogs and the command line both run these steps.

#include "protocol/setup_messages.h"
#include "setup/discovery_list.h"
#include "setup/setup_connection.h"
#include "shared/client_pre_configuration.h"
#include "shared/vm_pre_configuration.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::setup {

// A server that answered: found by discovery (a Pi) or named by a VM file.
struct FoundServer {
    std::string address;
    std::uint16_t port = 0;
    DiscoveryKey discoveryKey{};
    bool isVm = false;
    std::string wwwPort = "80";
};

// The first entry of the list (at most three are tried) that answers a ping, with the list's
// discovery key; nothing when none answers.
[[nodiscard]] std::optional<FoundServer> DiscoverServer(SetupConnection& connection, const DiscoveryList& list);
// The server a VM file names, with the key it carries; the caller pings it.
[[nodiscard]] FoundServer VmServer(const VmPreConfiguration& vm, const SiteSettings& site);
// Connects and pings; the connection is closed again.
[[nodiscard]] bool ServerAnswers(SetupConnection& connection, const std::string& address, std::uint16_t port);

struct ServerSecrets {
    std::string globalKey;
    std::string remotePassword;
    ServerVersion version;
    std::string machineIdentifier;
};

// Connects and reads the global key, the remote password, the version and the machine
// identifier, in that order. 0 on success, else the slot of the first failure (328 no
// connection, 171 when the server refuses its key as one that is set up already, 181, 182, 155,
// 156). The connection is closed at the end either way.
[[nodiscard]] int ReadServerSecrets(SetupConnection& connection, const FoundServer& server, ServerSecrets& secrets);

// true when the server says it was set up already; a failed connection or read says nothing.
[[nodiscard]] bool ServerIsSetUp(SetupConnection& connection, const FoundServer& server, const std::string& globalKey);

struct FirstProject {
    std::string project, user, password, email;  // trimmed
};

// text without blanks and tabs at either end, as the first project's fields are taken.
[[nodiscard]] std::string TrimmedBlanks(const std::string& text);

// The project's edits take at most this many characters.
inline constexpr std::size_t kFirstProjectFieldMax = 30;

// "" when the first project can be sent; else the text to show: empty fields (slot 131), names
// the server would refuse or longer than the edits allow, or texts that together do not fit the
// one frame of the transmission (then no file may be written either).
[[nodiscard]] std::string CheckFirstProject(const FirstProject& first, const std::string& globalKey,
                                            const MessageTable& messages);

// The ten values of the client pre-configuration file, secrets in their stored form.
[[nodiscard]] ClientPreConfiguration PreConfigurationFor(const FoundServer& server, const ServerSecrets& secrets,
                                                         const FirstProject& first, const SiteSettings& site);

// Connects and sends the first project. The slot of the outcome: 255 sent, 171 already set up,
// 328 no connection, 170 refused or failed.
[[nodiscard]] int SendFirstProject(SetupConnection& connection, const FoundServer& server,
                                   const std::string& globalKey, const FirstProject& first);

}  // namespace quillet::setup
