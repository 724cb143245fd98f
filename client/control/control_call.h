#pragma once
// ControlCall: one request of the control socket on its way to the thread that answers it (the
// client's user-interface thread) and back. The socket's thread waits; the answering thread calls
// Answer once. Safe to use from any thread.

#include "client/control/control_message.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <condition_variable>
#include <optional>

namespace quillet::control {

class ControlCall {
public:
    explicit ControlCall(ControlRequest request) : request_(std::move(request)) {}
    ControlCall(const ControlCall&) = delete;
    ControlCall& operator=(const ControlCall&) = delete;

    [[nodiscard]] const ControlRequest& Request() const { return request_; }
    // The first answer counts; later ones are dropped.
    void Answer(ControlReply reply);
    // Nobody will answer any more (the client is ending): the wait ends without a reply.
    void Abandon();
    // The reply, waiting up to timeoutMs; nullopt on time-out or when abandoned.
    [[nodiscard]] std::optional<ControlReply> Wait(int timeoutMs);

private:
    const ControlRequest request_;
    platform::Mutex mutex_;
    std::condition_variable answered_;
    std::optional<ControlReply> reply_ GUARDED_BY(mutex_);
    bool abandoned_ GUARDED_BY(mutex_) = false;
};

}  // namespace quillet::control
