#pragma once
// Steering the server's own scan and asking for its state (the caller orders and polls them).

#include "protocol/frames.h"

#include <cstddef>
#include <cstdint>
#include <span>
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

// The halves of the exchanges above that read the reply in the receive buffer (answered: a valid
// reply of `received` bytes came), for requests sent behind others (session_start.h).
bool TakeRescanReply(ServerConnection& connection, bool answered, std::size_t received);
bool TakePrepareXmlReply(ServerConnection& connection, bool answered, std::size_t received);
[[nodiscard]] int TakeDiscSpaceReply(const ServerConnection& connection, bool answered);
// The delta rescan's request frame; its length, 0 for a key of the wrong form.
[[nodiscard]] std::size_t RescanDeltaFrame(std::string_view baseKey, std::span<std::uint8_t, 5 + kDigestTextLength> frame);

}  // namespace quillet::protocol
