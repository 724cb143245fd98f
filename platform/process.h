#pragma once
// Starting another program, always with an argument vector and never through a shell.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {

// Where a started program's standard output and error go.
enum class ChildOutput {
    Inherited,  // this program's
    Discarded,  // nowhere: for a helper whose complaints mean nothing to the user
};

// Starts arguments[0] (searched in PATH when it has no slash) with the arguments and does not
// wait for it; the child is reaped in the background. false when it could not be started.
[[nodiscard]] bool StartDetached(const std::vector<std::string>& arguments,
                                 ChildOutput output = ChildOutput::Inherited);
// Starts a program that is to outlive this one, apart from the terminal that started this one:
// in a session of its own (a Ctrl-C or hang-up there never reaches it), input from /dev/null,
// standard output and error written to outputPath (made anew, readable by this user only).
// false when the file could not be made or the program not started.
[[nodiscard]] bool StartInBackground(const std::vector<std::string>& arguments, const std::string& outputPath);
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
