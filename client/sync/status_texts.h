#pragma once
// The texts of `--status`, the progress lines and the control socket's answers, in the message
// table's language.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {

enum class StatusText {
    AllSynced,          // the project is in step
    LastSuccess,        // the time of the last successful session follows
    Idle,               // no cycle yet
    Syncing,
    Paused,
    Error,
    FilesLeft,          // after a count
    TimeLeft,           // before a duration
    LastCycle,
    LastTransfer,       // the last cycle that moved something
    RecentCycles,       // the cycles that moved something, their number follows
    SinceStart,         // the counts since the client started
    LastError,
    Sent,
    Received,
    Deleted,
    Conflicts,
    Success,
    Failed,
    PausedByUser,       // a cycle the user's pause ended early
    NoClientRunning,    // the base folder follows
    SyncStarted,
    PausedAll,
    ResumedAll,
    PausedProject,      // the project name follows
    ResumedProject,
    Confirmed,          // the project name follows: the next session carries the deletions out
    UnknownProject,     // the project name follows
    Progress,           // "the session" in a progress line, before its counts
    AlreadyPaused,      // sync-now: a paused project is left out; the names follow
    ControlUnavailable, // the control socket cannot be made; its path and the reason follow
};

[[nodiscard]] std::string Text(const MessageTable& messages, StatusText text);

}  // namespace quillet::sync
