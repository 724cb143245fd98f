#include "client/sync/history_format.h"

#include "client/sync/history_texts.h"
#include "platform/local_time.h"

#include <cstdio>

namespace quillet::sync {

std::string LocalTimeText(std::int64_t unixNanos) {
    const platform::LocalTime t = platform::LocalTimeAt(unixNanos / 1'000'000'000);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string TrashedText(const HistoryEntry& e) {
    if (e.trashedSecond < 0) return e.day;
    char time[32];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", e.trashedSecond / 3600, e.trashedSecond / 60 % 60,
                  e.trashedSecond % 60);
    return e.day + time;
}

std::string WhereText(const MessageTable& m, const HistoryEntry& e) {
    std::string where;
    if (!e.localStored.empty()) where = Text(m, HistoryText::ThisPc);
    if (!e.serverStored.empty()) where += (where.empty() ? "" : ", ") + Text(m, HistoryText::Server);
    return where;
}

std::string RestoreResultText(const MessageTable& m, RestoreResult result) {
    switch (result) {
        case RestoreResult::Restored: return Text(m, HistoryText::Restored);
        case RestoreResult::UnsafeTarget: return Text(m, HistoryText::UnsafeTarget);
        case RestoreResult::TargetIsFolder: return Text(m, HistoryText::TargetIsFolder);
        case RestoreResult::NotKept: return Text(m, HistoryText::NotKept);
        case RestoreResult::NotFetched: return Text(m, HistoryText::NotFetched);
        case RestoreResult::Failed: break;
    }
    return Text(m, HistoryText::NotWritten);
}

}  // namespace quillet::sync
