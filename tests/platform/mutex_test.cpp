#include "platform/mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace quillet::platform {
namespace {

// A counter behind the mutex, as the classes that use it keep their fields.
class Counter {
public:
    void Add() {
        MutexLock lock(mutex_);
        ++count_;
    }
    [[nodiscard]] int Count() {
        MutexLock lock(mutex_);
        return count_;
    }

private:
    Mutex mutex_;
    int count_ GUARDED_BY(mutex_) = 0;
};

TEST(MutexTest, IncrementsFromTwoThreadsAreAllKept) {
    Counter counter;
    constexpr int kEach = 20000;
    std::thread other([&counter] {
        for (int i = 0; i < kEach; ++i) counter.Add();
    });
    for (int i = 0; i < kEach; ++i) counter.Add();
    other.join();
    EXPECT_EQ(counter.Count(), 2 * kEach);
}

// A flag that one thread raises and another waits for.
struct Flag {
    Mutex mutex;
    std::condition_variable changed;
    bool raised GUARDED_BY(mutex) = false;
};

TEST(MutexTest, AWaitEndsWhenAnotherThreadHasRaisedTheConditionAndHoldsTheMutexAgain) {
    Flag flag;
    std::thread raiser([&flag] {
        {
            MutexLock lock(flag.mutex);
            flag.raised = true;
        }
        flag.changed.notify_all();
    });
    bool seen = false;
    {
        MutexLock lock(flag.mutex);
        while (!flag.raised) lock.Wait(flag.changed);
        seen = flag.raised;
        // Let go and taken again, as a caller that works outside it for a while does.
        lock.Unlock();
        lock.Lock();
        seen = seen && flag.raised;
    }
    raiser.join();
    EXPECT_TRUE(seen);
}

TEST(MutexTest, AWaitWhoseDeadlineHasPassedSaysSoAndKeepsTheMutex) {
    Mutex mutex;
    std::condition_variable changed;
    MutexLock lock(mutex);
    EXPECT_FALSE(lock.WaitUntil(changed, std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    // Still held: another thread cannot take it until this one lets go.
    bool taken = false;
    std::thread other([&] {
        MutexLock second(mutex);
        taken = true;
    });
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken);
    lock.Lock();
}

}  // namespace
}  // namespace quillet::platform
