#pragma once
// The client without a window: the core's loop on the calling thread (messages, the one-second
// timer), signals read on a thread of their own.

#include "client/app/client_options.h"

namespace quillet::app {

// Exit status: 0 on a clean end (for --once: only when every cycle succeeded), 1 when a cycle
// failed or no project could be started, 2 for bad settings, 3 when another client holds the
// base folder.
[[nodiscard]] int RunHeadless(const ClientOptions& options);

}  // namespace quillet::app
