// The one-second timer: first tick, interval counter, triggered flag, day change.

#include "client/sync/client_timer.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

class SettableClock final : public LocalClock {
public:
    [[nodiscard]] platform::LocalTime Now() const override { return now; }
    platform::LocalTime now{2024, 3, 31, 23, 59, 0};
};

class CountingHooks final : public TimerHooks {
public:
    void FirstTick() override { ++firstTicks; }
    void TriggerAll() override { ++triggers; }
    void DayChanged() override { ++dayChanges; }
    int firstTicks = 0, triggers = 0, dayChanges = 0;
};

class ClientTimerTest : public ::testing::Test {
protected:
    ClientTimerTest() : timer(cycle, 300, clock, hooks) { timer.Start(); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) timer.Tick();
    }
    CycleClock cycle;
    SettableClock clock;
    CountingHooks hooks;
    ClientTimer timer;
};

TEST_F(ClientTimerTest, FirstTickStartsTheProjectsAndDoesNotCount) {
    Ticks(1);
    EXPECT_EQ(hooks.firstTicks, 1);
    EXPECT_EQ(hooks.triggers, 0);
    EXPECT_EQ(cycle.intervalCounter.load(), 0);
    EXPECT_FALSE(cycle.cycleTriggered.load());
}

TEST_F(ClientTimerTest, TheIntervalTriggersOnceAfterItsLastRestart) {
    Ticks(1 + 299);
    EXPECT_EQ(hooks.triggers, 0);
    Ticks(1);
    EXPECT_EQ(hooks.triggers, 1);
    EXPECT_TRUE(cycle.cycleTriggered.load());
    // A cycle that outlasts the interval causes no further trigger.
    Ticks(600);
    EXPECT_EQ(hooks.triggers, 1);
    // The end of a cycle restarts the count: 300 ticks later every project runs again.
    cycle.Restart();
    Ticks(299);
    EXPECT_EQ(hooks.triggers, 1);
    Ticks(1);
    EXPECT_EQ(hooks.triggers, 2);
}

TEST_F(ClientTimerTest, AFirstCycleThatOutlastsTheIntervalIsFollowedByOneMore) {
    // The first tick's trigger leaves the flag clear, so the counter triggers while it still runs.
    Ticks(1 + 300);
    EXPECT_EQ(hooks.triggers, 1);
}

TEST_F(ClientTimerTest, ACounterRestartedByAnyProjectDelaysTheTriggerForAll) {
    Ticks(1 + 200);
    cycle.Restart();
    Ticks(299);
    EXPECT_EQ(hooks.triggers, 0);
    Ticks(1);
    EXPECT_EQ(hooks.triggers, 1);
}

TEST_F(ClientTimerTest, TheDayChangeHookRunsOncePerNewDayAlsoOnTheFirstTick) {
    clock.now = {2024, 4, 1, 0, 0, 0};
    Ticks(1);
    EXPECT_EQ(hooks.dayChanges, 1);
    Ticks(10);
    EXPECT_EQ(hooks.dayChanges, 1);
    clock.now = {2024, 4, 2, 0, 0, 0};
    Ticks(1);
    EXPECT_EQ(hooks.dayChanges, 2);
}

TEST_F(ClientTimerTest, AFailedCycleTriesAgainAfterThirtySecondsDoublingToTheInterval) {
    Ticks(1);  // the first tick and its cycle
    // Each row: the cycle that just ended failed (or not), the ticks until the next trigger.
    const struct {
        bool failed;
        int ticksToTrigger;
    } rows[] = {{true, 30}, {true, 60}, {true, 120}, {true, 240}, {true, 300}, {true, 300}, {false, 300}, {true, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ticksToTrigger);
        if (row.failed) cycle.CycleFailed(30, 300);
        else cycle.CycleSucceeded();
        cycle.Restart();
        const int before = hooks.triggers;
        Ticks(row.ticksToTrigger - 1);
        EXPECT_EQ(hooks.triggers, before);
        Ticks(1);
        EXPECT_EQ(hooks.triggers, before + 1);
    }
}

TEST_F(ClientTimerTest, ARetrySetWhileTheCountIsPastItTriggersAtTheNextTick) {
    Ticks(1 + 100);
    cycle.CycleFailed(30, 300);
    Ticks(1);
    EXPECT_EQ(hooks.triggers, 1);
}

}  // namespace
}  // namespace quillet::sync
