#pragma once
// ServerTrash: the client's look into the server's trash of the project its connection logged in
// to (trash_frames.h). Read-only on the server. Used by one thread at a time; the connection must
// outlive the object.

#include "protocol/batch_channel.h"
#include "protocol/batch_start.h"
#include "protocol/trash_frames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::protocol {

class ServerConnection;

class ServerTrash {
public:
    ServerTrash() = default;
    // The channel refers to the link beside it: the object stays where it was made.
    ServerTrash(const ServerTrash&) = delete;
    ServerTrash& operator=(const ServerTrash&) = delete;

    // Whether the server of the connection's session offers the look.
    [[nodiscard]] static bool Offered(const ServerConnection& connection);
    // false when the server does not offer it or refused it.
    [[nodiscard]] bool Open(ServerConnection& connection);

    struct Listing {
        std::vector<trash::Entry> entries;  // in the server's order (newest first, or by path)
        bool truncated = false;
    };
    // nullopt when the look broke off: the connection is out of step and closed.
    [[nodiscard]] std::optional<Listing> List(const trash::Ask& ask);

    enum class Fetched { Whole, NotFound, TooLarge, Failed, Broken };
    struct FetchRequest {
        std::string stored;
        std::int64_t bound = 0;     // the most bytes taken
        std::string target;         // a new file is written here; it must not exist
    };
    // Writes the version into target and checks it against the digest the server sends; target
    // is removed again unless the result is Whole. Broken: the connection is out of step and
    // closed.
    [[nodiscard]] Fetched Fetch(const FetchRequest& request);
    // Ends the look; false when the server's end did not come.
    [[nodiscard]] bool Close();

private:
    [[nodiscard]] bool Next(batch::Frame& frame);
    Fetched Broke();

    ServerConnection* connection_ = nullptr;
    std::optional<SocketBatchLink> link_;
    std::optional<batch::BatchChannel> channel_;
};

}  // namespace quillet::protocol
