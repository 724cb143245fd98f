#pragma once
// The client's state file, "Config/ClientStatus.txt" under the base folder: each project's last
// cycle, for `QuilletClient --status` to read while the client runs. Rewritten whole (beside the
// old one, then renamed over it) after every cycle, so a reader never meets half a file.
//
// Layout: a first line "QuilletClientStatus<TAB>1", then one line per project with six fields
// separated by tabs: name, end "YYYY-MM-DD HH:MM:SS", "succeeded" or "failed", files sent, files
// received, error text. Tabs, line breaks and other control characters inside a name or text
// are written as blanks.

#include "client/sync/cycle_report.h"
#include "platform/mutex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::sync {

// A file longer than this is not read.
inline constexpr std::size_t kMaxStatusFileBytes = 1 << 20;

[[nodiscard]] std::string StatusFilePath(const std::string& baseFolder);
[[nodiscard]] std::string FormatStatusFile(const std::vector<CycleReport>& reports);
// nullopt when the text is not a state file: a wrong first line, a line without its six fields,
// a time, result or count that does not read, a control character in a name or text.
[[nodiscard]] std::optional<std::vector<CycleReport>> ParseStatusFile(std::string_view text);
// nullopt when the file is missing, too long or not a state file.
[[nodiscard]] std::optional<std::vector<CycleReport>> ReadStatusFile(const std::string& path);

// The writer, one per running client; Record may be called from every project's sync thread.
class ClientStatusFile {
public:
    // Keeps what an earlier run recorded for the projects still configured.
    ClientStatusFile(std::string path, const std::vector<std::string>& projects);
    // Replaces the project's entry and rewrites the file; false when it could not be written.
    bool Record(const CycleReport& report);

private:
    const std::string path_;
    platform::Mutex mutex_;  // also keeps the writes of the file apart
    std::vector<CycleReport> reports_ GUARDED_BY(mutex_);
};

}  // namespace quillet::sync
