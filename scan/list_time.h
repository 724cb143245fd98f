#pragma once
// A file's version as the lists carry it: the Windows file time (100-nanosecond units since
// 1601-01-01 UTC) cut down to whole seconds, split into TimeLow and TimeHigh.

#include "platform/file_time.h"

#include <cstdint>

namespace quillet::scan {

struct ListTime {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    // TimeHigh x 2^32 + TimeLow: the value that the comparison orders by.
    [[nodiscard]] constexpr std::uint64_t Value() const {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }
    [[nodiscard]] static constexpr ListTime FromValue(std::uint64_t value) {
        return {static_cast<std::uint32_t>(value & 0xFFFFFFFFu), static_cast<std::uint32_t>(value >> 32)};
    }
    friend constexpr bool operator==(const ListTime&, const ListTime&) = default;
};

using platform::kFileTimeUnitsPerSecond;
using platform::kWindowsEpochOffsetSeconds;

// The recorded time of a last write given in Unix nanoseconds; the fraction of a second is cut
// off (towards the past, also before 1970).
[[nodiscard]] ListTime ListTimeFromUnixNanos(std::int64_t unixNanos);
// The Unix nanoseconds of a list time, for setting a file's last write time; values past what
// 64-bit nanoseconds hold give the largest one.
[[nodiscard]] std::int64_t UnixNanosFromListTime(ListTime time);

}  // namespace quillet::scan
