#pragma once
// ClientTimer: what the client's one-second timer does at each tick. The first tick starts the
// projects (which triggers every project once); after that each tick counts one second, and when
// the count reaches the scan interval with no trigger outstanding, every project is triggered.
// A day change calls its own hook at any tick. Runs on the user-interface thread only.

#include "client/sync/client_state.h"
#include "client/sync/local_clock.h"

#include <cstdint>

namespace quillet::sync {

class TimerHooks {
public:
    virtual ~TimerHooks() = default;
    virtual void FirstTick() = 0;       // balloon, update check, StartProjects
    virtual void TriggerAll() = 0;      // TriggerAllProjects
    virtual void DayChanged() = 0;      // the daily settings backup
};

class ClientTimer {
public:
    // cycle, clock and hooks must outlive the timer.
    ClientTimer(CycleClock& cycle, std::int32_t scanIntervalSeconds, const LocalClock& clock, TimerHooks& hooks);

    // Arms the first tick, clears the counter and the triggered flag, remembers today.
    void Start();
    void Tick();

private:
    CycleClock& cycle_;
    std::int32_t interval_;
    const LocalClock& clock_;
    TimerHooks& hooks_;
    bool firstTick_ = false;
    int day_ = 0;
};

}  // namespace quillet::sync
