#pragma once
// Where the client reads the local wall-clock time, so that tests can set the day and the month.

#include "platform/local_time.h"

namespace quillet {

class LocalClock {
public:
    virtual ~LocalClock() = default;
    // May be called from any thread.
    [[nodiscard]] virtual platform::LocalTime Now() const = 0;
};

// The machine's clock in its time zone.
class SystemLocalClock final : public LocalClock {
public:
    [[nodiscard]] platform::LocalTime Now() const override { return platform::CurrentLocalTime(); }
};

}  // namespace quillet
