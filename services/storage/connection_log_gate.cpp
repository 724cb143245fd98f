#include "services/storage/connection_log_gate.h"

namespace quillet::storage {

void ConnectionLogGate::Write(LogLevel level, const std::string& text) {
    platform::MutexLock lock(mutex_);
    if (text == last_ && !last_.empty()) {
        ++repeats_;
        return;
    }
    const bool warning = level != LogLevel::Info;
    if (warning && warnings_ >= kWarningsPerConnection) {
        ++dropped_;
        return;
    }
    FlushLocked();
    if (warning) ++warnings_;
    last_ = text;
    log_.Write(level, prefix_ + text);
}

void ConnectionLogGate::Flush() {
    platform::MutexLock lock(mutex_);
    FlushLocked();
}

void ConnectionLogGate::FlushLocked() {
    if (repeats_ > 0)
        log_.Write(LogLevel::Info, prefix_ + "the line before was repeated " + std::to_string(repeats_) + " more times");
    repeats_ = 0;
    if (dropped_ > 0)
        log_.Write(LogLevel::Warning, prefix_ + std::to_string(dropped_) +
                                          " more warnings of this connection were counted, not written");
    dropped_ = 0;
}

}  // namespace quillet::storage
