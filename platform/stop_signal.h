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
    // Waits until deadline, until the signal is set, or until woken() holds after a Notify: for a
    // wait on something of the caller's that must still end at once on a stop. woken runs under
    // this signal's lock. true when the signal is set.
    template <class Woken>
    bool WaitUntil(std::chrono::steady_clock::time_point deadline, Woken woken) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_until(lock, deadline, [this, &woken] { return set_.load() || woken(); });
        return set_.load();
    }
    // Makes every WaitUntil test its woken() again, after the caller changed what it reads.
    void Notify() {
        { std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }

private:
    std::atomic<bool> set_{false};
    std::mutex mutex_;  // pairs with changed_ so that a Set between test and wait is not missed
    std::condition_variable changed_;
};

}  // namespace quillet::platform
