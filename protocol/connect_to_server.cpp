#include "protocol/connect_to_server.h"

#include "protocol/connect_route.h"
#include "protocol/connection_log.h"
#include "protocol/keep_alive.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"

namespace quillet::protocol {

bool ConnectToServer(ServerConnection& c, CSocketClass& socket, const ProjectLink& project,
                     SessionRole role) {
    SharedValues& shared = c.context.shared;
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
