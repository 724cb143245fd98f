#pragma once
// A flag that one thread sets to make others stop, and that a waiting thread notices at once:
// waits end as soon as it is set. Safe to use from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillet::platform {

class StopSignal {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_.store(true);
        }
        changed_.notify_all();
    }
    [[nodiscard]] bool IsSet() const { return set_.load(); }
    // Waits up to ms; true when the signal is set.
    bool WaitFor(int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return set_.load(); });
    }

private:
    std::atomic<bool> set_{false};
    std::mutex mutex_;  // pairs with changed_ so that a Set between test and wait is not missed
    std::condition_variable changed_;
};

}  // namespace quillet::platform
