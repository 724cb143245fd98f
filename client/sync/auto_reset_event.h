#pragma once
// AutoResetEvent: a signal that one waiter consumes. Signals that arrive while nobody waits are
// kept (once), so a trigger during a running cycle starts one more cycle right after it.

#include "platform/mutex.h"

#include <chrono>
#include <condition_variable>

namespace quillet::sync {

class AutoResetEvent {
public:
    void Set() {
        {
            platform::MutexLock lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    // Waits up to ms; true (and the event reset) when it was signalled.
    bool WaitFor(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        platform::MutexLock lock(mutex_);
        while (!signalled_ && lock.WaitUntil(changed_, deadline)) {}
        if (!signalled_) return false;
        signalled_ = false;
        return true;
    }

private:
    platform::Mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ GUARDED_BY(mutex_) = false;
};

}  // namespace quillet::sync
