#pragma once
// TimedMutex: a mutex that a thread may also only try to take until a deadline, known to clang's
// thread-safety analysis as a capability; TimedMutexLock holds one for a scope.
//
// Built from a mutex and a condition variable rather than on std::timed_mutex: the timed lock of
// the latter goes through pthread_mutex_clocklock, which ThreadSanitizer does not see, so that
// every hand-over through it would read as unsynchronised.

#include "platform/thread_annotations.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillet::platform {

class CAPABILITY("mutex") TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void Lock() ACQUIRE() {
        std::unique_lock<std::mutex> lock(state_);
        freed_.wait(lock, [this] { return !held_; });
        held_ = true;
    }
    void Unlock() RELEASE() {
        {
            std::lock_guard<std::mutex> lock(state_);
            held_ = false;
        }
        freed_.notify_one();
    }
    // true (and the mutex held) when it could be taken before deadline.
    [[nodiscard]] bool TryLockUntil(std::chrono::steady_clock::time_point deadline) TRY_ACQUIRE(true) {
        std::unique_lock<std::mutex> lock(state_);
        if (!freed_.wait_until(lock, deadline, [this] { return !held_; })) return false;
        held_ = true;
        return true;
    }

private:
    std::mutex state_;  // guards held_
    std::condition_variable freed_;
    bool held_ = false;
};

class SCOPED_CAPABILITY TimedMutexLock {
public:
    explicit TimedMutexLock(TimedMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~TimedMutexLock() RELEASE() { mutex_.Unlock(); }
    TimedMutexLock(const TimedMutexLock&) = delete;
    TimedMutexLock& operator=(const TimedMutexLock&) = delete;

private:
    TimedMutex& mutex_;
};

}  // namespace quillet::platform
