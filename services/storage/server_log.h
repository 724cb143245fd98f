#pragma once
// The server's log: every line goes to standard output and to the monthly log file
// "Server YYYY_MM.log" in DATA/logs. Secrets are never passed in.

#include <mutex>
#include <string>
#include <vector>

namespace quillet::storage {

enum class LogLevel { Error, Warning, Info };

class ServerLog {
public:
    // toStdout false keeps tests quiet; the file is always written.
    ServerLog(std::string logFolder, bool toStdout);
    void Write(LogLevel level, const std::string& text);
    [[nodiscard]] const std::string& Folder() const { return folder_; }
    // Paths of every log file in the folder.
    [[nodiscard]] std::vector<std::string> Files() const;

private:
    std::mutex mutex_;  // one line at a time, in both outputs
    const std::string folder_;
    const bool toStdout_;
};

}  // namespace quillet::storage
