#pragma once
// Mutex: a std::mutex that clang's thread-safety analysis knows as a capability, so that members
// marked GUARDED_BY(it) are checked. MutexLock holds one for a scope and is the way to wait on a
// std::condition_variable with it.
//
// A wait takes no predicate: the analysis does not look into a lambda as holding the lock, so
// the caller loops over its condition, which it reads with the lock held:
//
//     MutexLock lock(mutex_);
//     while (!ready_ && lock.WaitUntil(changed_, deadline)) {}
//     if (!ready_) return false;  // the deadline passed

#include "platform/thread_annotations.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillet::platform {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Lets the mutex go before the scope ends, and takes it again.
    void Unlock() RELEASE() { lock_.unlock(); }
    void Lock() ACQUIRE() { lock_.lock(); }

    // Each wait lets the mutex go while it sleeps and holds it again when it returns, as the
    // analysis assumes throughout. A wake-up may be spurious: loop over the condition.
    void Wait(std::condition_variable& changed) { changed.wait(lock_); }
    // false once the deadline has passed.
    bool WaitUntil(std::condition_variable& changed, std::chrono::steady_clock::time_point deadline) {
        return changed.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace quillet::platform
