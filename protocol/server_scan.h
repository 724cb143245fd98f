#pragma once
// Steering the server's own scan and asking for its state (the caller orders and polls them).

#include <string_view>

namespace quillet::protocol {

class ServerConnection;

bool RescanServer(ServerConnection& connection);
// Whether the server of this session answered feature::kFolderDeltaList.
[[nodiscard]] bool FolderDeltasInForce(const ServerConnection& connection);
// Whether the server of this session answered feature::kEmptyAndDotFiles: its total hash and
// lists follow the scan rule that records zero-length and dot files.
[[nodiscard]] bool EmptyAndDotFilesInForce(const ServerConnection& connection);
// "Rescan Server" asking for a folder delta against the list with this key (32 lower-case hex
// digits; empty for none). Only where FolderDeltasInForce; false otherwise or when refused.
bool RescanServerDelta(ServerConnection& connection, std::string_view baseKey);
// true once the server's rescan has ended; the caller polls.
bool RescanServerDone(ServerConnection& connection);
bool PrepareXMLFile(ServerConnection& connection);
// Free space on the server's disk in per cent; 100 when the exchange fails.
int GetDiscSpace(ServerConnection& connection);
bool ServerAvailable(ServerConnection& connection);

}  // namespace quillet::protocol
