#pragma once
// QuilletClient --status: each project's state as the running client tells it over its control
// socket, or, when no client runs on the base folder, as its state file recorded it.

#include <cstdio>
#include <optional>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::app {

// From the state file alone. Prints to out. Exit status: 0 when no project is in error and every
// one has a cycle behind it (or is paused), 1 otherwise or when none is recorded yet, 2 when the
// state file cannot be read.
[[nodiscard]] int PrintClientStatus(const std::string& baseFolder, const MessageTable& messages, std::FILE* out);

// The whole command: the running client's answer, else PrintClientStatus.
[[nodiscard]] int RunStatus(const std::optional<std::string>& baseFolder);

}  // namespace quillet::app
