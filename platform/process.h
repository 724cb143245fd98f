#pragma once
// Starting another program, always with an argument vector and never through a shell.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {

// Starts arguments[0] (searched in PATH when it has no slash) with the arguments and does not
// wait for it; the child is reaped in the background. false when it could not be started.
[[nodiscard]] bool StartDetached(const std::vector<std::string>& arguments);
// Runs arguments[0] like StartDetached and waits for it. Its exit code, or -1 when it could not
// be started or did not exit normally.
[[nodiscard]] int RunAndWait(const std::vector<std::string>& arguments);
// Runs arguments[0] (searched in PATH) and collects its standard output, at most maxBytes, for at
// most timeoutMs (then the program is killed). Nothing when it could not be started, did not end
// with exit code 0 in time, or wrote more than maxBytes.
[[nodiscard]] std::optional<std::string> RunAndReadOutput(const std::vector<std::string>& arguments,
                                                          std::size_t maxBytes, int timeoutMs);
// Ends the process at once with code, without running destructors or exit handlers: for a
// program whose own thread will not end, where waiting would hold the exit for ever and going on
// would free what that thread still uses.
[[noreturn]] void EndProcessNow(int code);

}  // namespace quillet::platform
