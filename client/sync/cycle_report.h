#pragma once
// What one project's cycle (with its more-to-do repeats) came to, as the state file keeps it and
// `QuilletClient --status` shows it.

#include "platform/local_time.h"

#include <cstdint>
#include <string>

namespace quillet::sync {

// Files a cycle (or several) moved, deleted and kept as conflict copies.
struct TransferCounts {
    std::int32_t sent = 0;       // files uploaded
    std::int32_t received = 0;   // files downloaded
    std::int32_t deleted = 0;    // on either side
    std::int32_t conflicts = 0;  // conflict copies kept
    [[nodiscard]] bool Any() const { return sent != 0 || received != 0 || deleted != 0 || conflicts != 0; }
    void Add(const TransferCounts& other);
    bool operator==(const TransferCounts&) const = default;
};

enum class CycleOutcome { Succeeded, Failed, Paused };

struct CycleReport {
    std::string project;
    platform::LocalTime ended;
    bool succeeded = false;
    // The user paused the project while the cycle ran: it ended early, neither failed nor complete.
    bool paused = false;
    std::int32_t sent = 0;      // files uploaded
    std::int32_t received = 0;  // files downloaded
    std::int32_t deleted = 0;
    std::int32_t conflicts = 0;
    // What made the cycle fail: the session's refusal when the server gave one, else the cycle's
    // last error line, else its last warning. Empty for a cycle that did not fail.
    std::string error;

    [[nodiscard]] CycleOutcome Outcome() const {
        return succeeded ? CycleOutcome::Succeeded : paused ? CycleOutcome::Paused : CycleOutcome::Failed;
    }
    [[nodiscard]] TransferCounts Counts() const { return {sent, received, deleted, conflicts}; }
    bool operator==(const CycleReport& other) const;
};

[[nodiscard]] bool SameTime(const platform::LocalTime& a, const platform::LocalTime& b);

}  // namespace quillet::sync
