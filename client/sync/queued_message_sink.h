#pragma once
// QueuedMessageSink: the ClientMessageSink of a loop without a window (the headless runner, the
// tests). Worker threads post; the loop's thread takes the messages in order and hands each to
// the core with DispatchMessage.

#include "client/sync/client_message_poster.h"
#include "platform/mutex.h"

#include <condition_variable>
#include <deque>
#include <optional>
#include <string>

namespace quillet::sync {

class ClientCore;


class QueuedMessageSink final : public ClientMessagePoster {
public:
    // Also for messages of the loop's own (any thread).
    void Post(ClientMessage message) override;

    // The next message, waiting up to timeoutMs for one.
    [[nodiscard]] std::optional<ClientMessage> WaitNext(int timeoutMs);

private:
    platform::Mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ClientMessage> queue_ GUARDED_BY(mutex_);
};

// Hands a window message to its handler; false for a number that is not a window message.
bool DispatchMessage(ClientCore& core, const ClientMessage& message);

}  // namespace quillet::sync
