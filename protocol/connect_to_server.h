#pragma once
// ConnectToServer: a direct connect to the resolved server address and port, or the relay path
// through the connection's route; a success starts the keep-alive thread.

#include "protocol/session_role.h"

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;
struct ProjectLink;

[[nodiscard]] bool ConnectToServer(ServerConnection& connection, CSocketClass& socket,
                                   const ProjectLink& project, SessionRole role);
// Asks the route, when there is one, for a fresh server address.
void RefreshServerAddress(ServerConnection& connection);

}  // namespace quillet::protocol
