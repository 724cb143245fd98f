#pragma once
// ConnectToServer: from the client's source address, when it has one, a direct connect to the resolved server address and port, or the relay path
// through the connection's route; a success starts the keep-alive thread.

#include "protocol/session_role.h"

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;
struct ProjectLink;

// Binds socket (created, not yet connected) to the client's source address, when it has one; false,
// with a warning for the main session, when that address cannot be bound.
[[nodiscard]] bool BindSourceAddress(ServerConnection& connection, CSocketClass& socket, SessionRole role);
// Binds the source address, then connects.
[[nodiscard]] bool ConnectToServer(ServerConnection& connection, CSocketClass& socket,
                                   const ProjectLink& project, SessionRole role);
// Asks the route, when there is one, for a fresh server address.
void RefreshServerAddress(ServerConnection& connection);

}  // namespace quillet::protocol
