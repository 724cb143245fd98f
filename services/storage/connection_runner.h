#pragma once
// Serves one accepted connection from its first frame to its end: reads frames, checks who may
// send them, dispatches them and ends the session when the peer goes, idles or stalls.

#include "platform/socket.h"
#include "services/storage/connection_places.h"
#include "services/storage/server_context.h"

#include <string>

namespace quillet::storage {

struct ConnectionOrigin {
    std::string peer;     // names the connection in log lines
    std::string address;  // where it comes from, for the login throttle
    ConnectionSources::Ticket ticket;  // its place before login; released at the first login
    ConnectionPlaces::Place place;     // its place among the server's connections
};

// A connection has loginDeadlineSeconds from its start (and from the end of a session) to log
// in or finish what it may do without a login; keep-alive frames do not extend that time. It is
// closed after kMostFailedLogins failed logins.
void ServeConnection(ServerContext& server, platform::TcpSocket socket, ConnectionOrigin origin);

inline constexpr int kMostFailedLogins = 3;

}  // namespace quillet::storage
