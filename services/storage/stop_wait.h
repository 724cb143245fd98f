#pragma once
// Pauses of the server's connections that end at once when the server stops. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillet::storage {

class StopWait {
public:
    // Waits for the given time; false when the server has stopped (before or meanwhile).
    bool Pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex_);
        return !stopped_.wait_for(lock, duration, [this] { return stopping_; });
    }
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
    }
    void Restart() {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

private:
    std::mutex mutex_;  // guards stopping_
    std::condition_variable stopped_;
    bool stopping_ = false;
};

}  // namespace quillet::storage
