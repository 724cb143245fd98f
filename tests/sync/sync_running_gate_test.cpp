// The sync-running flag: one session at a time, with back-off for the waiting thread.

#include "client/sync/sync_running_gate.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillet::sync {
namespace {

CoreTiming ShortGate() {
    CoreTiming t;
    t.syncPollMs = 1;
    t.sessionBackOffMs = 5;
    t.sessionBackOffRandomMs = 5;
    return t;
}

bool SleepNoStop(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
}

TEST(SyncRunningGateTest, AFreeFlagIsTakenAtOnce) {
    std::atomic<bool> flag{false};
    int waits = 0;
    EXPECT_TRUE(TakeSyncRunning(flag, ShortGate(), [&](int) { return ++waits, false; }));
    EXPECT_TRUE(flag.load());
    EXPECT_EQ(waits, 0);
}

TEST(SyncRunningGateTest, ATakenFlagIsWaitedForAndThenBackedOffFrom) {
    std::atomic<bool> flag{true};
    int polls = 0, backOffs = 0;
    const CoreTiming t = ShortGate();
    EXPECT_TRUE(TakeSyncRunning(flag, t, [&](int ms) {
        if (ms == t.syncPollMs && flag.load()) {
            if (++polls == 3) flag.store(false);  // the other session ends
        } else {
            ++backOffs;
            EXPECT_GE(ms, t.sessionBackOffMs);
            EXPECT_LE(ms, t.sessionBackOffMs + t.sessionBackOffRandomMs);
        }
        return false;
    }));
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(backOffs, 1);
    EXPECT_TRUE(flag.load());
}

TEST(SyncRunningGateTest, AFlagRetakenDuringTheBackOffIsWaitedForAgain) {
    std::atomic<bool> flag{true};
    int calls = 0;
    EXPECT_TRUE(TakeSyncRunning(flag, ShortGate(), [&](int) {
        ++calls;
        // Free, then taken by another thread during the back-off, then free for good.
        if (calls == 1) flag.store(false);
        else if (calls == 2) flag.store(true);
        else if (calls == 3) flag.store(false);
        return false;
    }));
    EXPECT_EQ(calls, 4);
}

TEST(SyncRunningGateTest, AThreadCountsAsWaitingOnlyWhileItWaits) {
    std::atomic<int> waiting{0};
    std::atomic<bool> free{false};
    EXPECT_TRUE(TakeSyncRunning(free, waiting, ShortGate(), [&](int) { return ADD_FAILURE(), true; }));
    EXPECT_EQ(waiting.load(), 0);

    for (const bool stopped : {false, true}) {
        std::atomic<bool> taken{true};
        std::vector<int> seen;
        const bool took = TakeSyncRunning(taken, waiting, ShortGate(), [&](int) {
            seen.push_back(waiting.load());
            if (seen.size() == 2) taken.store(false);
            return stopped && seen.size() == 3;
        });
        EXPECT_EQ(took, !stopped);
        EXPECT_EQ(seen, std::vector<int>(3, 1)) << "stopped " << stopped;
        EXPECT_EQ(waiting.load(), 0) << "stopped " << stopped;
    }
}

TEST(SyncRunningGateTest, AStopWhileWaitingGivesUpWithoutTakingTheFlag) {
    std::atomic<bool> flag{true};
    EXPECT_FALSE(TakeSyncRunning(flag, ShortGate(), [](int) { return true; }));
    EXPECT_TRUE(flag.load());  // still the other thread's
}

// Another project's session that never ends holds this one for the wait limit, not for good.
TEST(SyncRunningGateTest, AFlagHeldPastTheWaitLimitIsGivenUpWithoutTakingIt) {
    CoreTiming t = ShortGate();
    t.syncRunningWaitLimitMs = 50;
    std::atomic<bool> flag{true};
    std::atomic<int> waiting{0};
    EXPECT_FALSE(TakeSyncRunning(flag, waiting, t, SleepNoStop));
    EXPECT_TRUE(flag.load());  // still the other thread's
    EXPECT_EQ(waiting.load(), 0);
    // The limit does not stop a thread that finds the flag free in time.
    t.syncRunningWaitLimitMs = 60000;
    int polls = 0;
    EXPECT_TRUE(TakeSyncRunning(flag, waiting, t, [&](int) {
        if (++polls == 3) flag.store(false);
        return false;
    }));
}

TEST(SyncRunningGateTest, ManyThreadsNeverHoldTheFlagTogether) {
    std::atomic<bool> flag{false};
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                ASSERT_TRUE(TakeSyncRunning(flag, ShortGate(), SleepNoStop));
                SyncRunningHold hold(flag);
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --inside;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(flag.load());
}

}  // namespace
}  // namespace quillet::sync
