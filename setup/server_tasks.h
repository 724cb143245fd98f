#pragma once
// The two tasks on a server that was set up before, from its client pre-configuration file: the
// software update (when the vendor publishes a newer version than the server runs) and the
// address of the server's user-management page.

#include "protocol/vendor_web_fetch.h"
#include "setup/setup_connection.h"
#include "shared/client_pre_configuration.h"

#include <optional>
#include <string>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::setup {

struct UpdateOutcome {
    bool succeeded = false;
    std::string message;  // shown first; empty when only the failure slot 184 follows
};

// Connects to the file's server, compares its version with the published one and orders the
// update when the server is older. A published version that is not a number fails the task.
[[nodiscard]] UpdateOutcome RunServerUpdate(SetupConnection& connection, const ClientPreConfiguration& file,
                                            const protocol::WebBodyFetch& vendor, const MessageTable& messages,
                                            const SiteSettings& site);

// "http://HOST:WWWPORT/qlt/user/index.php?id=..&project=..&user=..&pw=..&vm=..&webport=..&server=..
// &port=..", every value percent-encoded; nothing when a value is missing, the host is no host
// name or address, or a port is no TCP port.
[[nodiscard]] std::optional<std::string> UserManagementAddress(const ClientPreConfiguration& file,
                                                               const SiteSettings& site);

}  // namespace quillet::setup
