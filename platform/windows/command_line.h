#pragma once
// Starting programs on Windows: the command line CreateProcessW takes, quoted so that the
// child's C runtime splits it back into the same arguments, and the environment block.

#include <string>
#include <vector>

namespace quillet::platform::windows {

// Each argument quoted by the rules of CommandLineToArgvW (and of every C runtime): in quotes
// when empty or holding a blank, tab or quote; backslashes doubled where a quote follows them.
[[nodiscard]] std::wstring QuotedCommandLine(const std::vector<std::string>& arguments);
// This process's environment with each "NAME=VALUE" of extra put in place of a variable of that
// name (names compare without regard to case, as Windows does) or added: a block for
// CREATE_UNICODE_ENVIRONMENT.
[[nodiscard]] std::wstring EnvironmentBlock(const std::vector<std::string>& extra);

}  // namespace quillet::platform::windows
