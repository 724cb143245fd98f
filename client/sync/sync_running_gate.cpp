#include "client/sync/sync_running_gate.h"

#include "platform/random.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace quillet::sync {
namespace {

bool TryTake(std::atomic<bool>& flag) {
    bool expected = false;
    return flag.compare_exchange_strong(expected, true);
}

int RandomUpTo(int limit) {
    if (limit <= 0) return 0;
    std::uint16_t r = 0;
    platform::FillRandom(&r, sizeof r);
    return static_cast<int>(r % static_cast<unsigned>(limit + 1));
}

}  // namespace

bool TakeSyncRunning(std::atomic<bool>& flag, std::atomic<int>& waiting, const CoreTiming& timing,
                     const std::function<bool(int)>& waitStop) {
    if (TryTake(flag)) return true;
    const WaitingForTurn counted(waiting);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timing.syncRunningWaitLimitMs));
    const auto msLeft = [&deadline] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    for (;;) {
        while (flag.load()) {
            const auto left = msLeft();
            if (left <= 0) return false;
            if (waitStop(static_cast<int>(std::min<long long>(timing.syncPollMs, left)))) return false;
        }
        if (msLeft() <= 0) return false;
        if (waitStop(timing.sessionBackOffMs + RandomUpTo(timing.sessionBackOffRandomMs))) return false;
        if (TryTake(flag)) return true;
    }
}

bool TakeSyncRunning(std::atomic<bool>& flag, const CoreTiming& timing, const std::function<bool(int)>& waitStop) {
    std::atomic<int> uncounted{0};
    return TakeSyncRunning(flag, uncounted, timing, waitStop);
}

}  // namespace quillet::sync
