#pragma once
// HeadlessShell: the client's user side without a window. Log lines that the logging window
// would show go to standard output; balloons too, when the configuration switches them on. A
// client that keeps running (--headless) also keeps the tray client's maintenance: the daily
// settings backup and the update check at the first tick, whose notice becomes a log line.

#include "client/maintenance/update_check.h"
#include "client/sync/client_shell.h"
#include "client/sync/local_clock.h"

#include <cstdio>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {
class ClientCore;
}

namespace quillet::app {

// What the maintenance needs; everything must outlive the shell.
struct HeadlessMaintenance {
    const MessageTable& messages;
    const LocalClock& clock;
    maintenance::WebBodyFetch fetchWebBody;  // the vendor web service
};

class HeadlessShell final : public sync::ClientShell {
public:
    explicit HeadlessShell(std::FILE* out) : out_(out) {}
    void ShowLogLine(const std::string& line, LogLevel level) override;
    void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) override;
    // Standard output is the journal: a long session's progress shows there at every level.
    void ShowProgressLine(const std::string& line) override { ShowLogLine(line, LogLevel::Info); }
    void DayChanged() override;
    void BeforeProjectsStart() override;
    // Set once the configuration has been read.
    void SetBalloonsShown(bool shown) { balloons_ = shown; }
    // Switches the maintenance on; core logs the update notice and names the base folder.
    void KeepMaintenance(const HeadlessMaintenance& maintenance, sync::ClientCore& core);

private:
    std::FILE* out_;
    bool balloons_ = false;
    const HeadlessMaintenance* maintenance_ = nullptr;
    sync::ClientCore* core_ = nullptr;
};

}  // namespace quillet::app
