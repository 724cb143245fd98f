#include "client/sync/log_file_writer.h"

#include "client/sync/core_slots.h"
#include "platform/file_system.h"
#include "shared/file_neu.h"
#include "shared/message_table.h"

#include <cstdio>
#include <utility>

namespace quillet {
namespace {

std::string Formatted(const char* format, int a, int b) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, format, a, b);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Log texts carry names and replies from outside. A line break or other control character in
// one would forge a line of its own in the file (or drive a terminal in headless mode), so each
// becomes a blank; tabs stay.
std::string OneLine(std::string text) {
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) c = ' ';
    }
    return text;
}

}  // namespace

LogFileWriter::LogFileWriter(std::string baseFolder, const MessageTable& messages, const LocalClock& clock)
    : baseFolder_(std::move(baseFolder)), messages_(messages), clock_(clock) {}

std::string LogFileWriter::LogbookFileName(const platform::LocalTime& time) {
    return "Client Logbook " + Formatted("%d_%02d", time.year, time.month) + ".log";
}

std::string LogFileWriter::UserLogFileName(const platform::LocalTime& time) {
    return "Client User " + Formatted("%d_%02d", time.year, time.month) + ".log";
}

std::string LogFileWriter::TimeStamp(const platform::LocalTime& time) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%02d.%02d.%02d %02d:%02d:%02d", time.day, time.month,
                          ((time.year % 100) + 100) % 100, time.hour, time.minute, time.second);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string LogFileWriter::LogbookPath(const platform::LocalTime& time) const {
    return baseFolder_ + platform::kPathSeparator + "logs" + platform::kPathSeparator + LogbookFileName(time);
}

std::string LogFileWriter::UserLogPath(const platform::LocalTime& time) const {
    return baseFolder_ + platform::kPathSeparator + "logs" + platform::kPathSeparator + UserLogFileName(time);
}

const std::string& LogFileWriter::LevelName(LogLevel level) const {
    switch (level) {
        case LogLevel::Error:
            return messages_[sync::core_slot::kError];
        case LogLevel::Warning:
            return messages_[sync::core_slot::kWarning];
        case LogLevel::Info:
            break;
    }
    return messages_[sync::core_slot::kInfo];
}

std::optional<std::string> LogFileWriter::AddLine(const LogRecord& record, LogLevel windowLevel) {
    // One reading of the clock: the file and the window carry the same time, and a line written
    // at the turn of a month goes to the file of the month in its own time stamp.
    const platform::LocalTime now = clock_.Now();
    std::string line = TimeStamp(now) + " - " + LevelName(record.level) + ": " + OneLine(record.text);
    if (GoesToLogbook(record)) (void)Append(LogbookPath(now), line);
    if (!GoesToWindow(record, windowLevel)) return std::nullopt;
    return line;
}

bool LogFileWriter::AddUserLine(const LogRecord& record) {
    const platform::LocalTime now = clock_.Now();
    return Append(UserLogPath(now), TimeStamp(now) + " - " + OneLine(record.text));
}

bool LogFileWriter::WriteShutdownLine() {
    const platform::LocalTime now = clock_.Now();
    return Append(LogbookPath(now), TimeStamp(now) + " - " + messages_[sync::core_slot::kWarning] + ": " +
                                        messages_[sync::core_slot::kClientTerminated]);
}

bool LogFileWriter::Append(const std::string& path, const std::string& line) const {
    CFileNeu file;
    if (!file.Open(path, CFileNeu::OpenFlags::Append)) return false;
    file.SeekToEnd();
    return file.WriteLine(line);
}

}  // namespace quillet
