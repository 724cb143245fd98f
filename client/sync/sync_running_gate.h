#pragma once
// The rule that at most one project's session runs at a time: the sync-running flag, taken by a
// single atomic test-and-set. A thread that finds it taken polls until it is free, backs off for
// a while (so that two waiting projects do not race each other the instant it frees) and tries
// again.

#include "client/sync/core_timing.h"

#include <atomic>
#include <functional>

namespace quillet::sync {

// waitStop(ms) waits up to ms and returns true when the thread must end (stop or shutdown).
// true when the flag was taken; false when the thread had to end first or the flag stayed taken
// for timing.syncRunningWaitLimitMs (the cycle then fails and is tried again later). While the thread waits
// for its turn it counts itself in `waiting`, so that a session holder can tell whether it
// should yield.
[[nodiscard]] bool TakeSyncRunning(std::atomic<bool>& flag, std::atomic<int>& waiting, const CoreTiming& timing,
                                   const std::function<bool(int)>& waitStop);
[[nodiscard]] bool TakeSyncRunning(std::atomic<bool>& flag, const CoreTiming& timing,
                                   const std::function<bool(int)>& waitStop);

// Counts a thread among those waiting for their turn while it lives.
class WaitingForTurn {
public:
    explicit WaitingForTurn(std::atomic<int>& count) : count_(count) { ++count_; }
    ~WaitingForTurn() { --count_; }
    WaitingForTurn(const WaitingForTurn&) = delete;
    WaitingForTurn& operator=(const WaitingForTurn&) = delete;

private:
    std::atomic<int>& count_;
};

// Holds a taken flag and frees it when it goes.
class SyncRunningHold {
public:
    explicit SyncRunningHold(std::atomic<bool>& flag) : flag_(flag) {}
    ~SyncRunningHold() { flag_.store(false); }
    SyncRunningHold(const SyncRunningHold&) = delete;
    SyncRunningHold& operator=(const SyncRunningHold&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace quillet::sync
