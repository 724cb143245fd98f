#pragma once
// The client's state file, "Config/ClientStatus.txt" under the base folder: what each project's
// cycles came to, for `QuilletClient --status` to read when no client answers on the control
// socket. Rewritten whole (beside the old one, then renamed over it) after every cycle and every
// pause or resume, so a reader never meets half a file.
//
// Layout: a first line "QuilletClientStatus<TAB>2<TAB>START", START the time the client that wrote
// it started ("YYYY-MM-DD HH:MM:SS"), then one line per project with 22 fields separated by tabs:
//   name;
//   the last cycle: end (or "-" for none), "succeeded" / "failed" / "paused" / "none", files sent,
//     received, deleted, conflict copies, its error text;
//   the end of the last successful cycle ("-": none);
//   the last cycle that moved something: end ("-"), sent, received, deleted, conflicts;
//   the last error: time ("-"), its cause;
//   the counts of the last kRecentCycles cycles that moved something: "s,r,d,c" joined by ";";
//   the counts since START: sent, received, deleted, conflicts;
//   "paused" or "running".
// Version 1 files (six fields: name, end, result, sent, received, error) are still read. Tabs,
// line breaks and other control characters inside a name or text are written as blanks.

#include "client/sync/cycle_report.h"
#include "platform/mutex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::sync {

// A file longer than this is not read.
inline constexpr std::size_t kMaxStatusFileBytes = 1 << 20;
// The cycles that moved something whose counts --status adds up.
inline constexpr std::size_t kRecentCycles = 10;

struct ProjectHistory {
    std::string project;
    std::optional<CycleReport> last;
    std::optional<platform::LocalTime> lastSuccess;
    std::optional<platform::LocalTime> lastTransferAt;
    TransferCounts lastTransfer;
    std::optional<platform::LocalTime> lastErrorAt;
    std::string lastError;
    std::vector<TransferCounts> recent;  // oldest first, at most kRecentCycles
    TransferCounts sinceStart;
    bool paused = false;

    [[nodiscard]] TransferCounts RecentTotal() const;
    bool operator==(const ProjectHistory& other) const;
};

struct StatusFileContent {
    std::optional<platform::LocalTime> clientStarted;
    std::vector<ProjectHistory> projects;
    bool operator==(const StatusFileContent& other) const;
};

[[nodiscard]] std::string StatusFilePath(const std::string& baseFolder);
[[nodiscard]] std::string FormatStatusFile(const StatusFileContent& content);
// nullopt when the text is not a state file: a wrong first line, a line without its fields, a
// time, result or count that does not read, a control character in a name or text, more recent
// counts than kept.
[[nodiscard]] std::optional<StatusFileContent> ParseStatusFile(std::string_view text);
// nullopt when the file is missing, too long or not a state file.
[[nodiscard]] std::optional<StatusFileContent> ReadStatusFile(const std::string& path);

// What a finished cycle adds to its project's history.
void AddCycle(ProjectHistory& history, const CycleReport& report);

// The writer, one per running client; every member may be called from any thread.
class ClientStatusFile {
public:
    // Keeps what an earlier run recorded for the projects still configured; the counts since the
    // start begin anew at started.
    ClientStatusFile(std::string path, const std::vector<std::string>& projects, const platform::LocalTime& started);
    // Adds the cycle to its project's entry and rewrites the file; false when it could not be written.
    bool Record(const CycleReport& report);
    bool SetPaused(const std::string& project, bool paused);
    [[nodiscard]] StatusFileContent Content() const;

private:
    ProjectHistory& EntryOf(const std::string& project) REQUIRES(mutex_);
    bool Write() REQUIRES(mutex_);

    const std::string path_;
    mutable platform::Mutex mutex_;  // also keeps the writes of the file apart
    StatusFileContent content_ GUARDED_BY(mutex_);
};

}  // namespace quillet::sync
