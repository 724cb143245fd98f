#pragma once
// The command line of QuilletClient.

#include "client/control/control_message.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet::app {

enum class RunMode {
    Window,    // the tray client (comes with the desktop shell)
    Headless,  // no window, until SIGINT or SIGTERM
    Once,      // no window, one cycle of every project
    Status,    // print each project's state, from the running client or the state file
    Control,   // --sync-now, --pause, --resume: a request to the running client
    History,   // list a file's earlier versions
    Deleted,   // list deleted files
    Restore,   // bring a version or a deleted file back
    Help,
    UsageError,
};

struct ClientOptions {
    RunMode mode = RunMode::Window;
    std::optional<std::string> baseFolder;
    bool shortTiming = false;  // shortened durations, for tests
    // Projects whose held deletions (--confirm-deletions) or emptied root (--confirm-empty) the
    // user confirms for this run.
    std::vector<std::string> confirmDeletions;
    std::vector<std::string> confirmEmpty;
    control::ControlRequest request;  // Control
    // History, Restore: the file (or, for Restore, a folder of deleted files); Deleted: the
    // folder, empty for every project (or the one the current folder lies in).
    std::string path;
    std::optional<int> version;          // Restore: the version's number in the --history list
    std::optional<std::string> restoreAs;  // Restore: where it goes instead
    std::string error;         // UsageError
};

[[nodiscard]] ClientOptions ParseClientOptions(const std::vector<std::string>& arguments);
[[nodiscard]] std::string ClientUsageText();

}  // namespace quillet::app
