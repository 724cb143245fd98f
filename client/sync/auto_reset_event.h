#pragma once
// AutoResetEvent: a signal that one waiter consumes. Signals that arrive while nobody waits are
// kept (once), so a trigger during a running cycle starts one more cycle right after it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillet::sync {

class AutoResetEvent {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    // Waits up to ms; true (and the event reset) when it was signalled.
    bool WaitFor(int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return signalled_; }))
            return false;
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;  // guards signalled_
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace quillet::sync
