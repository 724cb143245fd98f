#pragma once
// Pauses of the server's connections that end at once when the server stops. Thread-safe.

#include "platform/mutex.h"

#include <chrono>
#include <condition_variable>

namespace quillet::storage {

class StopWait {
public:
    // Waits for the given time; false when the server has stopped (before or meanwhile).
    bool Pause(std::chrono::milliseconds duration) {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        platform::MutexLock lock(mutex_);
        while (!stopping_ && lock.WaitUntil(stopped_, deadline)) {}
        return !stopping_;
    }
    void Stop() {
        {
            platform::MutexLock lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
    }
    void Restart() {
        platform::MutexLock lock(mutex_);
        stopping_ = false;
    }

private:
    platform::Mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace quillet::storage
