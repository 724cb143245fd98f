#pragma once
// How the protocol layer reaches the user side: numbered messages with owned payloads, posted to
// the main window (the client's CMainDialog or the headless runner). A null sink means "no main
// window": nothing is shown then.

#include "protocol/transfer_progress.h"

#include <atomic>
#include <string>

namespace quillet {
class ProjectRecord;  // the client's project (client/sync); the protocol only passes it on
}

namespace quillet::protocol {

inline constexpr int kWmLogLine = 42770;
inline constexpr int kWmRecreateSocket = 42772;
inline constexpr int kWmStorePassword = 42773;
inline constexpr int kWmBalloonInfo = 42774;
inline constexpr int kWmBalloonError = 42775;
inline constexpr int kWmPasswordChanged = 42776;

enum class LogLevel { Error = 0, Warning = 1, Information = 2 };

struct LogRecord {
    std::string text;
    LogLevel level = LogLevel::Information;
};

// Implementations must be safe to call from any worker thread; each call hands its payload over.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void PostLogLine(LogRecord record) = 0;                // 42770
    virtual void PostRecreateSocket(ProjectRecord* project) = 0;   // 42772
    virtual void PostStorePassword(ProjectRecord* project) = 0;    // 42773
    virtual void PostBalloonInfo(std::string text) = 0;            // 42774
    virtual void PostBalloonError(std::string text) = 0;           // 42775
    virtual void PostPasswordChanged() = 0;                        // 42776
    // Which file a transfer moves and how far it has come (transfer_progress.h).
    virtual void PostTransferProgress(TransferProgress progress) = 0;  // 42778
};

// The project a session belongs to, as far as this layer touches it: the record to hand back
// with 42772 / 42773, its active flag and its socket hand-over flag (set by the user-interface
// thread once it has replaced the session socket after 42772). All may be null (parallel
// transfers, "Ping Server").
struct ProjectLink {
    ProjectRecord* record = nullptr;
    std::atomic<bool>* active = nullptr;
    std::atomic<bool>* socketHandOver = nullptr;

    void ClearActive() const {
        if (active != nullptr) active->store(false);
    }
};

}  // namespace quillet::protocol
