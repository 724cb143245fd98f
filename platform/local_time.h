#pragma once
// The wall-clock time of the machine's time zone, broken down into its calendar fields.

namespace quillet::platform {

struct LocalTime {
    int year = 1970;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;   // 0 to 60 (a leap second)
};

// Now, in local time; the Unix epoch when the time cannot be broken down.
[[nodiscard]] LocalTime CurrentLocalTime();
// A moment given in Unix seconds, in local time; the Unix epoch when it cannot be broken down.
[[nodiscard]] LocalTime LocalTimeAt(long long unixSeconds);

}  // namespace quillet::platform
