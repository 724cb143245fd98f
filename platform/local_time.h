#pragma once
// The wall-clock time in the machine's time zone, for log lines and monthly log file names.

namespace quillet::platform {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

[[nodiscard]] LocalTime LocalNow();

}  // namespace quillet::platform
