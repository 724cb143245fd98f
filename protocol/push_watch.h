#pragma once
// PushWatch: the client's end of a watch of changes (push_frames.h) on a logged-in connection of
// its own. Used by one thread; another may only set the wake event it waits on.

#include "protocol/batch_channel.h"
#include "protocol/batch_start.h"
#include "protocol/push_frames.h"

#include <optional>

namespace quillet::platform {
class WakeEvent;
}

namespace quillet::protocol {

class ServerConnection;

class PushWatch {
public:
    // Whether the server of the connection's session offers the watch.
    [[nodiscard]] static bool Offered(const ServerConnection& connection);
    // Opens the watch on connection, which must outlive this object; false when the server
    // does not offer it or refused it.
    [[nodiscard]] bool Open(ServerConnection& connection);

    enum class Event {
        Changed,   // news: others changed the project's files
        Answered,  // the server answered a StillThere
        Nothing,   // the time ran out, or wake was set
        Lost,      // the connection is gone or out of step
    };
    // Waits up to timeoutMs for the server's next frame, or until wake is set.
    [[nodiscard]] Event Wait(int timeoutMs, const platform::WakeEvent& wake, push::ChangeNews& news);
    [[nodiscard]] bool SendStillThere();

private:
    [[nodiscard]] Event Take();

    ServerConnection* connection_ = nullptr;
    std::optional<SocketBatchLink> link_;
    std::optional<batch::BatchChannel> channel_;
    push::ChangeNews taken_;
};

}  // namespace quillet::protocol
