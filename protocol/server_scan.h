#pragma once
// Steering the server's own scan and asking for its state (the caller orders and polls them).

namespace quillet::protocol {

class ServerConnection;

bool RescanServer(ServerConnection& connection);
// true once the server's rescan has ended; the caller polls.
bool RescanServerDone(ServerConnection& connection);
bool PrepareXMLFile(ServerConnection& connection);
// Free space on the server's disk in per cent; 100 when the exchange fails.
int GetDiscSpace(ServerConnection& connection);
bool ServerAvailable(ServerConnection& connection);

}  // namespace quillet::protocol
