#pragma once
// What `--status` prints, from the running client's live view or from the state file alone, and
// the progress line of a long session. One formatter for both, so the two never differ.
//
//   Project 'Demo': syncing: Docs\report.pdf; 12 files left (3.4 MB), 1.2 MB/s, time left 3 s
//     last cycle 2027-01-03 07:40:12: success, 0 sent, 2 received, 0 deleted, 0 conflict copies
//     last cycle that moved files 2027-01-03 07:40:12: 0 sent, 2 received, …
//     cycles that moved files, last 3: …
//     since the client started 2027-01-03 07:39:58: …
//     last error 2027-01-03 07:30:00: <its cause>

#include "client/sync/client_status_file.h"
#include "client/sync/transfer_tally.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {

// A running cycle's progress.
struct LiveProgress {
    TallyView tally;
    std::optional<double> bytesPerSecond;  // none until a rate can be told
};

struct ProjectStatusView {
    ProjectHistory history;
    bool paused = false;
    std::optional<LiveProgress> running;  // set while a cycle runs
};

struct StatusView {
    std::optional<platform::LocalTime> clientStarted;
    std::vector<ProjectStatusView> projects;
};

// From the state file alone (no client answers): nothing runs.
[[nodiscard]] StatusView ViewOfFile(const StatusFileContent& content);

[[nodiscard]] std::string FormatStatus(const StatusView& view, const MessageTable& messages);
// Whether every project is well: not in error and with a cycle behind it (or paused).
[[nodiscard]] bool AllWell(const StatusView& view);

// "12 files left (3.4 MB), 1.2 MB/s, time left 3 s" (the rate and time only when known).
[[nodiscard]] std::string ProgressText(const LiveProgress& progress, const MessageTable& messages);
// "3.4 MB", "512 KB", "17 B".
[[nodiscard]] std::string SizeText(std::int64_t bytes);
// "2 h 5 min", "3 min 12 s", "9 s".
[[nodiscard]] std::string DurationText(std::int64_t seconds);
[[nodiscard]] std::string TimeText(const platform::LocalTime& time);

}  // namespace quillet::sync
