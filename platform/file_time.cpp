#include "platform/file_time.h"

#include <limits>

namespace quillet::platform {

std::int64_t UnixNanosFromFileTime(std::int64_t fileTime) {
    constexpr std::int64_t kEpoch = kWindowsEpochOffsetSeconds * kFileTimeUnitsPerSecond;
    constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / 100;
    // fileTime - kEpoch overflows only below the lowest value; that one is far past the limit.
    if (fileTime < std::numeric_limits<std::int64_t>::min() + kEpoch) return -kMaxUnits * 100;
    std::int64_t units = fileTime - kEpoch;
    if (units > kMaxUnits) units = kMaxUnits;
    if (units < -kMaxUnits) units = -kMaxUnits;
    return units * 100;
}

}  // namespace quillet::platform
