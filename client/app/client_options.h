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
    std::string error;         // UsageError
};

[[nodiscard]] ClientOptions ParseClientOptions(const std::vector<std::string>& arguments);
[[nodiscard]] std::string ClientUsageText();

}  // namespace quillet::app
