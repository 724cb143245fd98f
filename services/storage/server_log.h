#pragma once
// The server's log: every line goes to standard output and to the monthly log file
// "Server YYYY_MM.log" in DATA/logs. Secrets are never passed in. A file that reaches its size
// cap is renamed "Server YYYY_MM.1.log" (an older .1 becomes .2, and so on); the oldest beyond
// kKeptRotations is dropped, so the log never takes more than a known share of the disc.

#include "platform/mutex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::storage {

enum class LogLevel { Error, Warning, Info };

class ServerLog {
public:
    static constexpr std::int64_t kDefaultFileCap = 16LL * 1024 * 1024;
    static constexpr int kKeptRotations = 3;

    // The file is always written; FileOnly keeps tests quiet.
    enum class Echo { FileOnly, Stdout };
    ServerLog(std::string logFolder, Echo echo, std::int64_t fileCap = kDefaultFileCap);
    void Write(LogLevel level, const std::string& text);
    [[nodiscard]] const std::string& Folder() const { return folder_; }
    // Paths of every log file in the folder.
    [[nodiscard]] std::vector<std::string> Files() const;

private:
    // Moves the full file aside (see above).
    void Rotate(const std::string& base) REQUIRES(mutex_);

    platform::Mutex mutex_;  // one line at a time, in both outputs
    const std::string folder_;
    const bool toStdout_;
    const std::int64_t fileCap_;
};

}  // namespace quillet::storage
