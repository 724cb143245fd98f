#pragma once
// The command line of QuilletClient.

#include <optional>
#include <string>
#include <vector>

namespace quillet::app {

enum class RunMode {
    Window,    // the tray client (comes with the desktop shell)
    Headless,  // no window, until SIGINT or SIGTERM
    Once,      // no window, one cycle of every project
    Status,    // print each project's last cycle
    Help,
    UsageError,
};

struct ClientOptions {
    RunMode mode = RunMode::Window;
    std::optional<std::string> baseFolder;
    bool shortTiming = false;  // shortened durations, for tests
    std::string error;         // UsageError
};

[[nodiscard]] ClientOptions ParseClientOptions(const std::vector<std::string>& arguments);
[[nodiscard]] std::string ClientUsageText();

}  // namespace quillet::app
