#include "client/sync/rate_meter.h"

#include <algorithm>

namespace quillet::sync {

void RateMeter::Sample(Clock::time_point at, std::int64_t bytesMoved) {
    // A new session starts its count again.
    if (!samples_.empty() && bytesMoved < samples_.back().second) samples_.clear();
    samples_.emplace_back(at, bytesMoved);
    while (samples_.size() > 2 && samples_[1].first <= at - window_) samples_.pop_front();
}

std::optional<double> RateMeter::BytesPerSecond() const {
    if (samples_.size() < 2) return std::nullopt;
    const auto span = samples_.back().first - samples_.front().first;
    const auto least = std::min<Clock::duration>(std::chrono::seconds(1), window_ / 10);
    if (span < least || span <= Clock::duration::zero()) return std::nullopt;
    const double seconds = std::chrono::duration<double>(span).count();
    return static_cast<double>(samples_.back().second - samples_.front().second) / seconds;
}

}  // namespace quillet::sync
