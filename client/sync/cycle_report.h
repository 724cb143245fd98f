#pragma once
// What one project's cycle (with its more-to-do repeats) came to, as the state file keeps it and
// `QuilletClient --status` shows it.

#include "platform/local_time.h"

#include <cstdint>
#include <string>

namespace quillet::sync {

struct CycleReport {
    std::string project;
    platform::LocalTime ended;
    bool succeeded = false;
    std::int32_t sent = 0;      // files uploaded
    std::int32_t received = 0;  // files downloaded
    // The cycle's last error line; for a failed cycle without one, its last warning. Empty when
    // there was neither.
    std::string error;

    bool operator==(const CycleReport& other) const;
};

}  // namespace quillet::sync
