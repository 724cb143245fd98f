#pragma once
// CQuilletClientApp: the tray client as a program. Loads the site settings and the texts, runs
// the main dialog until it ends (a second instance ends at its first tick) and returns the exit
// code. Needs a QApplication, which it makes itself.

#include "client/sync/core_timing.h"
#include "client/sync/sync_timing.h"
#include "protocol/timing.h"

#include <optional>
#include <string>

namespace quillet::shell {

struct TrayClientTimings {
    const protocol::Timing& protocol;
    const sync::SyncTiming& sync;
    const sync::CoreTiming& core;
};

class CQuilletClientApp {
public:
    // 0 when the client ended by the user's shutdown or as a second instance; 1 when the site
    // settings were refused.
    [[nodiscard]] static int Run(int& argc, char** argv, const std::optional<std::string>& baseFolder,
                                 const TrayClientTimings& timings);
};

}  // namespace quillet::shell
