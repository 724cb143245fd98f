#include "platform/local_time.h"

#include <ctime>

namespace quillet::platform {

LocalTime CurrentLocalTime() { return LocalTimeAt(static_cast<long long>(std::time(nullptr))); }

LocalTime LocalTimeAt(long long unixSeconds) {
    const std::time_t at = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (::localtime_s(&parts, &at) != 0) return LocalTime{};
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace quillet::platform
