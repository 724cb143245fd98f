#pragma once
// The requests that reach a running client over its control socket: --sync-now, --pause,
// --resume, and the confirmations of a guard's held deletions.

#include "client/app/client_options.h"
#include "client/control/control_message.h"

#include <optional>
#include <string>

namespace quillet::app {

// Asks the client running on the base folder and prints its answer (standard output, or standard
// error for a refusal). The exit status for the answer: 0 done (for status: every project well),
// 1 not all well, refused or no answer in time, 2 an unknown project or a request that did not
// read. nullopt when no client listens on the base folder.
[[nodiscard]] std::optional<int> AskAndPrint(const std::string& baseFolder, const control::ControlRequest& request);

// --sync-now, --pause, --resume: the running client's answer; without one, a line that says so and
// exit status 1.
[[nodiscard]] int RunControl(const ClientOptions& options);

}  // namespace quillet::app
