#include "platform/timed_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillet::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the mutex could be taken before deadline; it is let go again at once.
bool Takes(TimedMutex& mutex, Clock::time_point deadline) {
    if (!mutex.TryLockUntil(deadline)) return false;
    mutex.Unlock();
    return true;
}

// The same, from a thread of its own, so that the caller's hold counts against it.
bool TakesFromAnotherThread(TimedMutex& mutex, Clock::time_point deadline) {
    bool took = false;
    std::thread other([&] { took = Takes(mutex, deadline); });
    other.join();
    return took;
}

TEST(TimedMutexTest, ATryWhileAnotherThreadHoldsItFailsAtItsDeadlineAndSucceedsOnceItIsLetGo) {
    TimedMutex mutex;
    mutex.Lock();
    EXPECT_FALSE(TakesFromAnotherThread(mutex, Clock::now()));
    mutex.Unlock();
    EXPECT_TRUE(TakesFromAnotherThread(mutex, Clock::now()));
    EXPECT_TRUE(Takes(mutex, Clock::now()));
}

TEST(TimedMutexTest, AWaitingTryGetsTheMutexWhenItsHolderLetsGo) {
    TimedMutex mutex;
    std::atomic<bool> trying{false};
    bool took = false;
    mutex.Lock();
    std::thread other([&] {
        trying.store(true);
        took = Takes(mutex, Clock::now() + std::chrono::minutes(1));
    });
    while (!trying.load()) std::this_thread::yield();
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(took);
}

TEST(TimedMutexTest, TheScopedLockKeepsATryOutUntilItsScopeEnds) {
    TimedMutex mutex;
    {
        TimedMutexLock lock(mutex);
        EXPECT_FALSE(TakesFromAnotherThread(mutex, Clock::now()));
    }
    EXPECT_TRUE(TakesFromAnotherThread(mutex, Clock::now()));
}

}  // namespace
}  // namespace quillet::platform
