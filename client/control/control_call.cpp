#include "client/control/control_call.h"

#include <chrono>

namespace quillet::control {

void ControlCall::Answer(ControlReply reply) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (reply_ || abandoned_) return;
        reply_ = std::move(reply);
    }
    answered_.notify_all();
}

void ControlCall::Abandon() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
    }
    answered_.notify_all();
}

std::optional<ControlReply> ControlCall::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    (void)answered_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [this] { return reply_.has_value() || abandoned_; });
    return reply_;
}

}  // namespace quillet::control
