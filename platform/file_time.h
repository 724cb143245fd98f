#pragma once
// Windows file times (100-nanosecond units since 1601-01-01 UTC), as the wire and the lists carry
// a file's last write, against the Unix nanoseconds that the file system takes.

#include <cstdint>

namespace quillet::platform {

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kWindowsEpochOffsetSeconds = 11644473600LL;
inline constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000LL;

// The Unix nanoseconds of a Windows file time. Any 64-bit value may come from outside: results
// that 64-bit nanoseconds cannot hold are clamped to the nearest one that they can.
[[nodiscard]] std::int64_t UnixNanosFromFileTime(std::int64_t fileTime);

}  // namespace quillet::platform
