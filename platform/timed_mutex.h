#pragma once
// TimedMutex: a std::timed_mutex that clang's thread-safety analysis knows as a capability, for a
// lock that a thread may only try to take until a deadline; TimedMutexLock holds one for a scope.

#include "platform/thread_annotations.h"

#include <chrono>
#include <mutex>

namespace quillet::platform {

class CAPABILITY("mutex") TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }
    // true (and the mutex held) when it could be taken before deadline.
    [[nodiscard]] bool TryLockUntil(std::chrono::steady_clock::time_point deadline) TRY_ACQUIRE(true) {
        return mutex_.try_lock_until(deadline);
    }

private:
    std::timed_mutex mutex_;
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
