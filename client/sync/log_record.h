#pragma once
// LogRecord: one line that any thread hands to the user-interface side for the logging window and
// the log files. The receiver owns it from the moment it is posted.

#include <cstdint>
#include <string>

namespace quillet {

// The order matters: a window at level L shows every line whose level is L or lower.
enum class LogLevel : std::int32_t {
    Error = 0,
    Warning = 1,
    Info = 2,
};

struct LogRecord {
    std::string text;  // UTF-8
    LogLevel level = LogLevel::Info;
    // The line goes to the logbook and into the window whatever the window's level.
    bool alwaysShow = false;
};

// Errors, warnings and always-show lines are kept in the logbook; other information lines are not.
[[nodiscard]] inline bool GoesToLogbook(const LogRecord& record) {
    return record.level == LogLevel::Error || record.level == LogLevel::Warning || record.alwaysShow;
}

// A window at windowLevel shows lines of that level and below, and every always-show line.
[[nodiscard]] inline bool GoesToWindow(const LogRecord& record, LogLevel windowLevel) {
    return static_cast<std::int32_t>(record.level) <= static_cast<std::int32_t>(windowLevel) || record.alwaysShow;
}

}  // namespace quillet
