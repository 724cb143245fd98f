#pragma once
// SendWindow: the data frames a batch sender has in flight, held to kWindowFrames frames and
// kWindowBytes bytes. Counted in frames alone, a window of small files' frames moved a few
// hundred KB per round trip; counted in bytes alone, a window of tiny frames would let the
// receiver's acknowledgements pile up unread. The frames bound is what carries small files over a
// link with delay (one data frame each: a window's worth of files per round trip); the receiver
// acknowledges what has arrived, not what is durable, so nothing on its disc holds the window.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace quillet::protocol::batch {

inline constexpr std::uint32_t kWindowFrames = 256;
inline constexpr std::size_t kWindowBytes = 2 * 1024 * 1024;
// GetFile requests a client may have sent that the server has not answered yet (the file being
// sent counts): enough to keep the line busy, few enough that neither side's sends fill the
// other's buffers. The server takes no more, so what it holds for a batch is bounded.
inline constexpr std::uint32_t kRequestsAhead = 64;
// The same with feature::kWideGetWindow. 64 requests ahead carried 64 small files per round trip
// over a link with delay, a fraction of what the data window moves; this many keeps the data
// window the bound, while the requests a client sends at once (some 60 KB) still fit into the
// socket buffers of either side, and what the server holds for them stays below a megabyte.
inline constexpr std::uint32_t kWideRequestsAhead = 512;

class SendWindow {
public:
    [[nodiscard]] bool Full() const { return inFlight_.size() >= kWindowFrames || bytes_ >= kWindowBytes; }
    [[nodiscard]] bool Empty() const { return inFlight_.empty(); }
    void Sent(std::size_t bytes) {
        inFlight_.push_back(bytes);
        bytes_ += bytes;
    }
    // count: the receiver's running total of data frames. false when it goes back or beyond
    // what was sent: the batch is broken.
    [[nodiscard]] bool Acknowledged(std::uint32_t count) {
        if (count < acked_ || count - acked_ > inFlight_.size()) return false;
        for (; acked_ < count; ++acked_) {
            bytes_ -= inFlight_.front();
            inFlight_.pop_front();
        }
        return true;
    }

private:
    std::deque<std::size_t> inFlight_;
    std::size_t bytes_ = 0;
    std::uint32_t acked_ = 0;
};

}  // namespace quillet::protocol::batch
