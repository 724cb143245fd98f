#pragma once
// LogFileWriter: the client's two monthly log files under "<base>/logs": the logbook (errors,
// warnings and always-show lines, with their level names) and the user log (the local deletions,
// without a level). Each line opens the file, appends and closes it again, so other programs may
// read the files at any time. Not thread-safe: used on the thread that handles log records.

#include "client/sync/local_clock.h"
#include "client/sync/log_record.h"

#include <optional>
#include <string>

namespace quillet {

class MessageTable;

class LogFileWriter {
public:
    // messages and clock must outlive the writer.
    LogFileWriter(std::string baseFolder, const MessageTable& messages, const LocalClock& clock);

    // "Client Logbook 2024_03.log" and "Client User 2024_03.log" for March 2024.
    [[nodiscard]] static std::string LogbookFileName(const platform::LocalTime& time);
    [[nodiscard]] static std::string UserLogFileName(const platform::LocalTime& time);
    // "dd.mm.yy HH:MM:SS".
    [[nodiscard]] static std::string TimeStamp(const platform::LocalTime& time);

    [[nodiscard]] std::string LogbookPath(const platform::LocalTime& time) const;
    [[nodiscard]] std::string UserLogPath(const platform::LocalTime& time) const;
    // The message table's name of a level ("Error", "Warning", "Info" in English).
    [[nodiscard]] const std::string& LevelName(LogLevel level) const;

    // Builds "<time stamp> - <level name>: <text>", appends it to this month's logbook when the
    // record belongs there, and gives it back when a window at windowLevel shows it. A logbook
    // that cannot be opened loses the line silently; the window line is given back all the same.
    std::optional<std::string> AddLine(const LogRecord& record, LogLevel windowLevel);
    // Appends "<time stamp> - <text>" to this month's user log, whatever the level; false when the
    // file could not be written.
    bool AddUserLine(const LogRecord& record);
    // The last line of a run: "Client application terminated" at level warning, file only.
    bool WriteShutdownLine();

private:
    bool Append(const std::string& path, const std::string& line) const;

    std::string baseFolder_;
    const MessageTable& messages_;
    const LocalClock& clock_;
};

}  // namespace quillet
