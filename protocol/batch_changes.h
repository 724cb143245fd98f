#pragma once
// The client's batch of changes on a logged-in ServerConnection whose server answered
// feature::kBatchChanges: deletions, moves and comparisons of server files in one "BatchChanges",
// sent without waiting and answered one by one (change_frames.h).

#include "protocol/batch_frames.h"

#include <span>
#include <string>
#include <vector>

namespace quillet::protocol {

class ServerConnection;

// Whether the connection's session may send a batch of changes (it rides on the batch framing).
[[nodiscard]] bool BatchChangesInForce(const ServerConnection& connection);

struct FileChangeRequest {
    enum class Kind { Delete, Move, Compare };
    Kind kind = Kind::Delete;
    std::string folder;
    std::string name;
    std::string toFolder;  // Move
    std::string toName;    // Move
    std::string digest;    // Move, Compare: the version the client knows (32 lower-case hex digits)
};

// One outcome per request, in order: Stored for a file deleted (or already gone), moved, or found
// to be the version named; NoWriteAccess, NotFound, Exists, Differs or Failed. A batch that breaks
// off leaves Failed for every request the server has not answered, and the connection closed.
// Each deletion and move is logged as a single deletion is.
[[nodiscard]] std::vector<batch::FileResult> ChangeBatch(ServerConnection& connection,
                                                         std::span<const FileChangeRequest> requests);

}  // namespace quillet::protocol
