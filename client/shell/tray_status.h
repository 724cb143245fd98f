#pragma once
// TrayStatus: what the tray icon and its tooltip say about the client: idle, synchronising (with
// the file at hand while a transfer runs, for a large one how far it has come, else the latest
// line of the running session), or an error since the last session began: an error line, or a
// failed cycle with the last warning before it as its reason (server down, login refused, root
// missing, disc full …). Fed on the user-interface thread with every log line, every transfer
// report and, each tick, with the sync-running flag.

#include "client/sync/log_record.h"
#include "protocol/transfer_progress.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
}

namespace quillet::shell {

// The tooltip's length limit, in UTF-16 units as the notification area counts them.
inline constexpr std::size_t kTooltipLength = 63;

// Paused: the user paused every project, and nothing runs.
enum class TrayState { Idle, Syncing, Error, Paused };

class TrayStatus {
public:
    void OnLogLine(LogLevel level, const std::string& text);
    // A project's cycle ended without success: called instead of OnLogLine for its closing line,
    // which says only that it failed; the warning or error before it says why.
    void OnCycleFailed();
    // Each tick: whether a project's session runs now.
    void OnSyncRunning(bool running);
    // Whether every project is paused (each tick, and when the user pauses or resumes).
    void OnPaused(bool allPaused) { paused_ = allPaused; }
    // A transfer started, came a step further or ended.
    void OnTransferProgress(const protocol::TransferProgress& progress);

    [[nodiscard]] TrayState State() const;
    [[nodiscard]] const std::string& Detail() const { return detail_; }
    // "<title>" when idle, "<title>: Paused", "<title>: Synchronising - <detail>" or
    // "<title>: Error - <detail>";
    // one that is longer than kTooltipLength ends in "…", at the end of a word where one ends
    // near the limit. While a transfer runs the detail is "↑ NAME" or "↓ NAME" (up- or download),
    // for a large file with "45 %" or, where the total is not known, "34 MB" after it; a name too
    // long for the rest is cut at its start ("…NAME"), so that its end and the amount stay.
    [[nodiscard]] std::string Tooltip(const std::string& title, const MessageTable& messages) const;

private:
    [[nodiscard]] std::string TransferTooltip(const std::string& head) const;

    bool running_ = false;
    bool paused_ = false;
    bool errorSeen_ = false;
    std::string detail_;
    std::string lastProblem_;  // the latest warning or error line: the reason of a failed cycle
    // The transfers that run, one per slot at most; the one reported last at the back.
    std::vector<protocol::TransferProgress> transfers_;
};

// The text cut to at most `units` UTF-16 units, never inside a character.
[[nodiscard]] std::string CutToUtf16Units(const std::string& text, std::size_t units);
// The end of the text of at most `units` UTF-16 units, never inside a character.
[[nodiscard]] std::string LastUtf16Units(const std::string& text, std::size_t units);
// UTF-16 units of a UTF-8 text.
[[nodiscard]] std::size_t Utf16Units(const std::string& text);

}  // namespace quillet::shell
