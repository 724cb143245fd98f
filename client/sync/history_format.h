#pragma once
// How a version of the history reads to the user, on the command line and in the tray's dialog.

#include "client/sync/version_history.h"

#include <cstdint>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {

// "YYYY-MM-DD HH:MM:SS" of a moment in Unix nanoseconds, local time.
[[nodiscard]] std::string LocalTimeText(std::int64_t unixNanos);
// When a version went to the trash: the day, and the time of day where its name tells it.
[[nodiscard]] std::string TrashedText(const HistoryEntry& entry);
// "this PC, server": the trashes that hold it.
[[nodiscard]] std::string WhereText(const MessageTable& messages, const HistoryEntry& entry);
// The text of a restore's outcome.
[[nodiscard]] std::string RestoreResultText(const MessageTable& messages, RestoreResult result);

}  // namespace quillet::sync
