#pragma once
// QuilletClient --status: each project's last cycle as the client's state file records it (time,
// result, files sent and received, the error if any), read without disturbing a running client.

#include <cstdio>
#include <optional>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::app {

// Prints to out. Exit status: 0 when every recorded cycle succeeded, 1 when one failed or none is
// recorded yet, 2 when the state file cannot be read.
[[nodiscard]] int PrintClientStatus(const std::string& baseFolder, const MessageTable& messages, std::FILE* out);

// The whole command: base folder, message table, PrintClientStatus.
[[nodiscard]] int RunStatus(const std::optional<std::string>& baseFolder);

}  // namespace quillet::app
