#pragma once
// QuilletClient --history, --deleted and --restore: the version history of the project folders,
// from this PC's trash and the server's, beside a running client (no instance lock is taken; a
// restore is a change of the project folder like any edit, which the running client syncs).

#include "client/app/client_options.h"

namespace quillet::app {

// Exit status: 0 done (a list, even an empty one; a restore), 1 nothing to restore or a restore
// that failed, 2 a path in no project folder or a configuration that cannot be read.
[[nodiscard]] int RunHistoryCommand(const ClientOptions& options);

}  // namespace quillet::app
