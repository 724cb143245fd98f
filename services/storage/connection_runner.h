#pragma once
// Serves one accepted connection from its first frame to its end: reads frames, checks who may
// send them, dispatches them and ends the session when the peer goes, idles or stalls.

#include "platform/socket.h"
#include "services/storage/server_context.h"

#include <string>

namespace quillet::storage {

void ServeConnection(ServerContext& server, platform::TcpSocket socket, const std::string& peer);

}  // namespace quillet::storage
