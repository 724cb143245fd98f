#pragma once
// The two turns every batch-framed transfer takes on its channel, on either end: taking what the
// peer has sent, and sending a data frame once the window of unacknowledged frames has room.

#include "protocol/batch_channel.h"
#include "protocol/batch_window.h"

#include <cstdint>
#include <span>

namespace quillet::protocol::batch {

// Hands each frame that has arrived to take; waiting: blocks up to timeoutMs for the first one.
// false when the batch is broken: the link, a frame that take refuses, or nothing within the time.
template <class Take>
[[nodiscard]] bool TakeArrived(BatchChannel& channel, int timeoutMs, bool waiting, Take&& take) {
    for (int wait = waiting ? timeoutMs : 0;; wait = 0) {
        Frame frame;
        const Arrival r = channel.Next(frame, wait);
        if (r == Arrival::Broken) return false;
        if (r == Arrival::Nothing) return !(waiting && wait > 0);
        if (!take(frame)) return false;
    }
}

// Sends piece as a data frame; while the window is full, waitForMore takes the peer's frames
// (waiting for them) until an acknowledgement makes room. false when either fails.
template <class WaitForMore>
[[nodiscard]] bool SendInWindow(BatchChannel& channel, SendWindow& window, std::span<const std::uint8_t> piece,
                                WaitForMore&& waitForMore) {
    while (window.Full())
        if (!waitForMore()) return false;
    if (!channel.Send(Type::Data, piece)) return false;
    window.Sent(piece.size());
    return true;
}

}  // namespace quillet::protocol::batch
