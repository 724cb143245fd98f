#include "client/sync/cycle_log_sink.h"

namespace quillet::sync {

std::string CycleLogSink::TakeCause(Outcome outcome) {
    platform::MutexLock lock(mutex_);
    std::string cause = !lastError_.empty()          ? lastError_
                        : outcome == Outcome::Failed ? lastWarning_
                                                     : std::string();
    lastError_.clear();
    lastWarning_.clear();
    return cause;
}

void CycleLogSink::PostLogLine(protocol::LogRecord record) {
    if (record.level != protocol::LogLevel::Information) {
        platform::MutexLock lock(mutex_);
        (record.level == protocol::LogLevel::Error ? lastError_ : lastWarning_) = record.text;
    }
    next_.PostLogLine(std::move(record));
}

}  // namespace quillet::sync
