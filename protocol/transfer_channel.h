#pragma once
// The BlockChannel of a client connection: its socket, buffers and session key, warnings to its
// log.

#include "protocol/block_transfer.h"

namespace quillet::protocol {

class ServerConnection;

[[nodiscard]] BlockChannel ClientBlockChannel(ServerConnection& connection);

}  // namespace quillet::protocol
