#pragma once
// How the protocol layer reaches the user side: log lines, notices and requests about a project,
// each with an owned payload. What the user side makes of them is its own affair. A null sink:
// nothing is shown.

#include "protocol/transfer_progress.h"

#include <atomic>
#include <string>

namespace quillet::protocol {

enum class LogLevel { Error = 0, Warning = 1, Information = 2 };

struct LogRecord {
    std::string text;
    LogLevel level = LogLevel::Information;
};

// The user side's record of a project, which this layer never looks into and only hands back with
// the requests about that project.
class ProjectHandle {
protected:
    ProjectHandle() = default;
    ~ProjectHandle() = default;
};

// Implementations must be safe to call from any worker thread; each call hands its payload over.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void PostLogLine(LogRecord record) = 0;
    // The project's session socket is to be made anew on the thread that creates sockets.
    virtual void PostRecreateSocket(ProjectHandle* project) = 0;
    // The project's changed password is to be written to the configuration.
    virtual void PostStorePassword(ProjectHandle* project) = 0;
    virtual void PostInfoNotice(std::string text) = 0;
    virtual void PostErrorNotice(std::string text) = 0;
    virtual void PostPasswordChanged() = 0;
    // Which file a transfer moves and how far it has come (transfer_progress.h).
    virtual void PostTransferProgress(TransferProgress progress) = 0;
};

// The project a session belongs to, as far as this layer touches it: the handle to pass back
// with PostRecreateSocket / PostStorePassword, its active flag and its socket hand-over flag (set
// by the user side once it has replaced the session socket). All may be null (parallel
// transfers, "Ping Server").
struct ProjectLink {
    ProjectHandle* record = nullptr;
    std::atomic<bool>* active = nullptr;
    std::atomic<bool>* socketHandOver = nullptr;

    void ClearActive() const {
        if (active != nullptr) active->store(false);
    }
};

}  // namespace quillet::protocol
