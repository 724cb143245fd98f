#pragma once
// A flag that one thread sets to make others stop, and that a waiting thread notices at once:
// waits end as soon as it is set. Safe to use from any thread.

#include "platform/mutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace quillet::platform {

class StopSignal {
public:
    void Set() {
        {
            MutexLock lock(mutex_);
            set_.store(true);
        }
        changed_.notify_all();
    }
    [[nodiscard]] bool IsSet() const { return set_.load(); }
    // Waits up to ms; true when the signal is set.
    bool WaitFor(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        MutexLock lock(mutex_);
        while (!set_.load() && lock.WaitUntil(changed_, deadline)) {}
        return set_.load();
    }
    // Waits until deadline, until the signal is set, or until woken() holds after a Notify: for a
    // wait on something of the caller's that must still end at once on a stop. woken runs under
    // this signal's lock. true when the signal is set.
    template <class Woken>
    bool WaitUntil(std::chrono::steady_clock::time_point deadline, Woken woken) {
        MutexLock lock(mutex_);
        while (!set_.load() && !woken() && lock.WaitUntil(changed_, deadline)) {
        }
        return set_.load();
    }
    // Makes every WaitUntil test its woken() again, after the caller changed what it reads.
    void Notify() {
        { MutexLock lock(mutex_); }
        changed_.notify_all();
    }

private:
    std::atomic<bool> set_{false};
    Mutex mutex_;  // pairs with changed_ so that a Set between test and wait is not missed
    std::condition_variable changed_;
};

}  // namespace quillet::platform
