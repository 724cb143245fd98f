#pragma once
// The cause of a failed session when the server refused it with a reason (a backup under way, a
// session of another client on the project) or the relay did not bring the server (not
// reachable, closed the introduction, no answer): that line, not a warning met on the way, is
// what the user must read in `--status`. Empty when neither says why.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::protocol {
class ServerConnection;
}

namespace quillet::sync {

[[nodiscard]] std::string RefusalCause(const protocol::ServerConnection& connection, const MessageTable& messages,
                                       const std::string& projectName);

}  // namespace quillet::sync
