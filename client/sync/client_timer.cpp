#include "client/sync/client_timer.h"

namespace quillet::sync {

ClientTimer::ClientTimer(CycleClock& cycle, std::int32_t scanIntervalSeconds, const LocalClock& clock,
                         TimerHooks& hooks)
    : cycle_(cycle), interval_(scanIntervalSeconds), clock_(clock), hooks_(hooks) {}

void ClientTimer::Start() {
    day_ = clock_.Now().day;
    firstTick_ = true;
    cycle_.Restart();
}

void ClientTimer::Tick() {
    if (firstTick_) {
        firstTick_ = false;
        // The first trigger does not set the triggered flag: a first cycle that outlasts the
        // interval is followed by one more.
        hooks_.FirstTick();
    } else {
        const std::int32_t count = cycle_.intervalCounter.fetch_add(1) + 1;
        bool expected = false;
        // Reached, not just equal: an earlier retry may be set while the count is past it.
        // An interval of 0 or less never triggers.
        if (interval_ > 0 && count >= cycle_.DueAfter(interval_) &&
            cycle_.cycleTriggered.compare_exchange_strong(expected, true))
            hooks_.TriggerAll();
    }
    const int today = clock_.Now().day;
    if (today != day_) {
        day_ = today;
        hooks_.DayChanged();
    }
}

}  // namespace quillet::sync
