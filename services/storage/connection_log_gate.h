#pragma once
// Keeps one connection from flooding the server's log: a line that repeats the one before is
// counted rather than written, and past kWarningsPerConnection warnings and errors the rest are
// only counted. The counts are written when the line changes and when the connection ends.
// Thread-safe, like the log itself.

#include "platform/mutex.h"
#include "services/storage/server_log.h"

#include <string>

namespace quillet::storage {

class ConnectionLogGate {
public:
    static constexpr int kWarningsPerConnection = 64;

    // prefix starts every line of the connection; log must outlive the gate.
    ConnectionLogGate(ServerLog& log, std::string prefix) : log_(log), prefix_(std::move(prefix)) {}
    ~ConnectionLogGate() { Flush(); }
    ConnectionLogGate(const ConnectionLogGate&) = delete;
    ConnectionLogGate& operator=(const ConnectionLogGate&) = delete;

    void Write(LogLevel level, const std::string& text);
    // Writes what was counted so far.
    void Flush();

private:
    void FlushLocked() REQUIRES(mutex_);

    // A batch upload places its files on a thread of its own while the connection's thread goes
    // on taking the next ones; both write lines.
    platform::Mutex mutex_;
    ServerLog& log_;
    const std::string prefix_;
    std::string last_ GUARDED_BY(mutex_);  // the text of the last line written
    int repeats_ GUARDED_BY(mutex_) = 0;   // of last_, not yet written
    int warnings_ GUARDED_BY(mutex_) = 0;  // warnings and errors written
    int dropped_ GUARDED_BY(mutex_) = 0;   // warnings and errors past the limit
};

}  // namespace quillet::storage
