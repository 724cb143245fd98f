#pragma once
// Telling a restored or replaced server from the one the client synced with. The client keeps,
// per project, the generation the server had at the end of the last successful session (the
// state that the previous server list describes). A server with another identity, or with a
// lower change counter, has lost changes since then: what it lacks was not deleted there, and
// the previous server list must not turn that into local deletions.
//
// The counter tells an earlier state only until the restored server has counted past the client's
// value again: a client whose next session comes after others changed the restored server that
// much no longer sees it, and the large-deletion guard and the trash are what protect it then.

#include "protocol/peer_features.h"

#include <optional>
#include <string>

namespace quillet::protocol {
class ServerConnection;
}

namespace quillet::sync {

// What the server of the connection's session announced; nullopt from a server without the feature.
[[nodiscard]] std::optional<protocol::ServerGeneration> AnnouncedGeneration(const protocol::ServerConnection& connection);

// Whether the previous server list is void for a session with a server of generation seen, given
// the generation kept at storedPath. Nothing kept: the list stands. A kept file that cannot be read
// voids it (the safe side: nothing is deleted locally).
[[nodiscard]] bool PreviousServerListIsVoid(const std::string& storedPath, const protocol::ServerGeneration& seen);

}  // namespace quillet::sync
