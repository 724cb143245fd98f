#pragma once
// The durations a client runs with: the real ones, or shortened ones for tests on one machine
// (every rule stays; only the waits are shorter).

#include "client/sync/core_timing.h"
#include "client/sync/sync_timing.h"
#include "protocol/timing.h"

namespace quillet::app {

struct ClientTimings {
    protocol::Timing protocol;
    sync::SyncTiming sync;
    sync::CoreTiming core;
};

[[nodiscard]] ClientTimings RealTimings();
[[nodiscard]] ClientTimings ShortTimings();

}  // namespace quillet::app
