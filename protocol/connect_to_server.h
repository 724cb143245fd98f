#pragma once
// ConnectToServer: a direct connect to the resolved server address and port, or the relay path
// through the connection's route; a success starts the keep-alive thread.

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;
struct ProjectLink;

[[nodiscard]] bool ConnectToServer(ServerConnection& connection, CSocketClass& socket,
                                   const ProjectLink& project, bool silent);
// Asks the route, when there is one, for a fresh server address.
void RefreshServerAddress(ServerConnection& connection);

}  // namespace quillet::protocol
