#include "client/sync/cycle_log_sink.h"

namespace quillet::sync {

std::string CycleLogSink::TakeCause(Outcome outcome) {
    platform::MutexLock lock(mutex_);
    std::string cause = outcome == Outcome::Failed && !cause_.empty() ? cause_
                        : !lastError_.empty()                       ? lastError_
                        : outcome == Outcome::Failed                ? lastWarning_
                                                                    : std::string();
    cause_.clear();
    lastError_.clear();
    lastWarning_.clear();
    return cause;
}

void CycleLogSink::SetCause(std::string cause) {
    platform::MutexLock lock(mutex_);
    cause_ = std::move(cause);
}

void CycleLogSink::PostLogLine(protocol::LogRecord record) {
    if (record.level != protocol::LogLevel::Information) {
        platform::MutexLock lock(mutex_);
        (record.level == protocol::LogLevel::Error ? lastError_ : lastWarning_) = record.text;
    }
    next_.PostLogLine(std::move(record));
}

}  // namespace quillet::sync
