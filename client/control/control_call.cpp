#include "client/control/control_call.h"

#include <chrono>

namespace quillet::control {

void ControlCall::Answer(ControlReply reply) {
    {
        platform::MutexLock lock(mutex_);
        if (reply_ || abandoned_) return;
        reply_ = std::move(reply);
    }
    answered_.notify_all();
}

void ControlCall::Abandon() {
    {
        platform::MutexLock lock(mutex_);
        abandoned_ = true;
    }
    answered_.notify_all();
}

std::optional<ControlReply> ControlCall::Wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    platform::MutexLock lock(mutex_);
    while (!reply_ && !abandoned_ && lock.WaitUntil(answered_, deadline)) {
    }
    return reply_;
}

}  // namespace quillet::control
