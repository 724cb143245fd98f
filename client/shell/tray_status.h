#pragma once
// TrayStatus: what the tray icon and its tooltip say about the client: idle, synchronising (with
// the latest line of the running session, which names the file at hand), or an error since the
// last session began: an error line, or a failed cycle with the last warning before it as its
// reason (server down, login refused, root missing, disc full …). Fed on the user-interface
// thread with every log line and, each tick, with the sync-running flag.

#include "client/sync/log_record.h"

#include <cstddef>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::shell {

// The tooltip's length limit, in UTF-16 units as the notification area counts them.
inline constexpr std::size_t kTooltipLength = 63;

enum class TrayState { Idle, Syncing, Error };

class TrayStatus {
public:
    void OnLogLine(LogLevel level, const std::string& text);
    // A project's cycle ended without success: called instead of OnLogLine for its closing line,
    // which says only that it failed; the warning or error before it says why.
    void OnCycleFailed();
    // Each tick: whether a project's session runs now.
    void OnSyncRunning(bool running);

    [[nodiscard]] TrayState State() const;
    [[nodiscard]] const std::string& Detail() const { return detail_; }
    // "<title>" when idle, "<title>: Synchronising - <detail>" or "<title>: Error - <detail>";
    // one that is longer than kTooltipLength ends in "…", at the end of a word where one ends
    // near the limit.
    [[nodiscard]] std::string Tooltip(const std::string& title, const MessageTable& messages) const;

private:
    bool running_ = false;
    bool errorSeen_ = false;
    std::string detail_;
    std::string lastProblem_;  // the latest warning or error line: the reason of a failed cycle
};

// The text cut to at most `units` UTF-16 units, never inside a character.
[[nodiscard]] std::string CutToUtf16Units(const std::string& text, std::size_t units);

}  // namespace quillet::shell
