#include "scan/list_time.h"

#include <limits>

namespace quillet::scan {

ListTime ListTimeFromUnixNanos(std::int64_t unixNanos) {
    constexpr std::int64_t kNanosPerSecond = 1000000000LL;
    std::int64_t seconds = unixNanos / kNanosPerSecond;
    if (unixNanos % kNanosPerSecond < 0) --seconds;  // floor, not truncation towards zero
    // 64-bit nanoseconds reach from 1677 to 2262: always after 1601, and at most about
    // 9.2e9 + 1.2e10 seconds, times 1e7, which is well inside 64 bits.
    const std::int64_t sinceWindowsEpoch = seconds + kWindowsEpochOffsetSeconds;
    return ListTime::FromValue(static_cast<std::uint64_t>(sinceWindowsEpoch) *
                               static_cast<std::uint64_t>(kFileTimeUnitsPerSecond));
}

std::int64_t UnixNanosFromListTime(ListTime time) {
    const std::uint64_t value = time.Value();
    const auto seconds = static_cast<std::int64_t>(value / kFileTimeUnitsPerSecond) - kWindowsEpochOffsetSeconds;
    const auto units = static_cast<std::int64_t>(value % kFileTimeUnitsPerSecond);
    // A list may carry any 64-bit value; beyond what Unix nanoseconds hold, the latest time.
    constexpr std::int64_t kLimitSeconds = std::numeric_limits<std::int64_t>::max() / 1000000000LL - 1;
    if (seconds > kLimitSeconds) return std::numeric_limits<std::int64_t>::max();
    return seconds * 1000000000LL + units * 100;
}

}  // namespace quillet::scan
