#include "protocol/connect_to_server.h"

#include "protocol/connect_route.h"
#include "protocol/connection_log.h"
#include "protocol/keep_alive.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "shared/added_slots.h"

namespace quillet::protocol {

bool BindSourceAddress(ServerConnection& c, CSocketClass& socket, SessionRole role) {
    const std::string source = c.context.shared.SourceAddress();
    if (source.empty() || socket.BindSource(source)) return true;
    // The connect failure that follows names the server only: say which setting is at fault.
    if (role == SessionRole::Main)
        LogLine(c, LogLevel::Warning, "SourceAddress " + source + " " + Msg(c, added_slot::kSourceAddressNotHere) +
                                          " (" + std::to_string(socket.LastError()) + ")");
    return false;
}

bool ConnectToServer(ServerConnection& c, CSocketClass& socket, const ProjectLink& project,
                     SessionRole role) {
    SharedValues& shared = c.context.shared;
    c.reports.SetRelayFailure({});  // an earlier connect's cause is not this one's
    if (!BindSourceAddress(c, socket, role)) return false;
    bool ok = false;
    if (!shared.relayActive.load()) {
        ok = socket.ConnectTo(shared.ServerAddress(), shared.serverPort.load());
    } else if (c.route != nullptr) {
        ok = c.route->ConnectViaRelay(c, socket, project, role);
    } else {
        // Relay switched on but this program has no relay layer: say so, as a relay failure.
        if (role == SessionRole::Main) LogLine(c, LogLevel::Warning, Msg(c, slot::kFailedToConnectToRelay));
    }
    if (ok) StartKeepAlive(c);
    return ok;
}

void RefreshServerAddress(ServerConnection& c) {
    if (c.route != nullptr) c.route->ResolveServerAddress();
}

}  // namespace quillet::protocol
