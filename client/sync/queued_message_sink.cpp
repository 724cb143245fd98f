#include "client/sync/queued_message_sink.h"

#include "client/sync/client_core.h"

#include <chrono>

namespace quillet::sync {

void QueuedMessageSink::Post(ClientMessage message) {
    {
        platform::MutexLock lock(mutex_);
        queue_.push_back(std::move(message));
    }
    arrived_.notify_one();
}

std::optional<ClientMessage> QueuedMessageSink::WaitNext(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    platform::MutexLock lock(mutex_);
    while (queue_.empty() && lock.WaitUntil(arrived_, deadline)) {}
    if (queue_.empty()) return std::nullopt;
    ClientMessage message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

bool DispatchMessage(ClientCore& core, const ClientMessage& m) {
    switch (m.number) {
        case kWmLogLine: core.HandleLogLine(m.record); return true;
        case kWmUserLogLine: core.HandleUserLogLine(m.record); return true;
        case kWmRecreateSocket: core.HandleRecreateSocket(m.project); return true;
        case kWmStorePassword: core.HandleStorePassword(m.project); return true;
        case kWmBalloonInfo: core.HandleBalloon(m.text, BalloonIcon::Information); return true;
        case kWmBalloonError: core.HandleBalloon(m.text, BalloonIcon::Error); return true;
        case kWmPasswordChanged: core.HandlePasswordChanged(); return true;
        case kWmRebuildSlot: core.HandleRebuildSlot(m.slot); return true;
        case kWmTransferProgress: core.HandleTransferProgress(m.progress); return true;
        case kWmMissingRoot: core.HandleMissingRoot(m.project); return true;
        case kWmControlCall:
            if (m.control) core.HandleControlCall(*m.control);
            return true;
        default: return false;
    }
}

}  // namespace quillet::sync
