#pragma once
// The durations and limits of the comparison and its transfers, with the values of the real
// client. Tests pass a shortened copy; the protocol's own durations stay in protocol::Timing.

#include "client/sync/transfer_route.h"

#include <cstdint>

namespace quillet::sync {

struct SyncTiming {
    int slotPollMs = 100;              // waits for a free slot, a slot rebuild, idle slots
    // A slot is held by one transfer, whose longest wait is for a download to become ready (90
    // minutes): a free slot or idle slots are waited for that long at most ...
    int slotWaitLimitMs = 90 * 60 * 1000;
    int slotRebuildLimitMs = 60 * 60 * 1000;  // ... and a rebuild, for which nothing names a limit, an hour
    int slotKeepAlivePolls = 100;      // polls between two keep-alive frames while waiting
    int parallelLoginPauseMs = 5000;   // between two login attempts of a parallel transfer
    int parallelLoginAttempts = 5;     // the last failure sets the transfer-abort flag
    // With the relay, files of at least this size go through the web exchange (transfer_route.h).
    std::int64_t smallestExchangeSize = kSmallestExchangeSize;
};

// Downloads and uploads started in one session before the passes stop (more to do).
inline constexpr int kTransferLimit = 250;

}  // namespace quillet::sync
