#pragma once
// RateMeter: the bytes per second a session moves, measured over a last stretch of time from
// samples of the bytes moved so far (taken by the timer, once a tick). Used on one thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace quillet::sync {

class RateMeter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateMeter(int windowMs) : window_(std::chrono::milliseconds(windowMs)) {}
    void Sample(Clock::time_point at, std::int64_t bytesMoved);
    // None until two samples lie at least a second apart, or a tenth of the window.
    [[nodiscard]] std::optional<double> BytesPerSecond() const;
    void Clear() { samples_.clear(); }

private:
    Clock::duration window_;
    std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
};

}  // namespace quillet::sync
