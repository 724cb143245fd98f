#pragma once
// Hashwright's command line. Without options it shows its window; `--stdin` serves scripts
// without a display. A password is never taken as an argument, where other users could read it.

#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {
struct SiteSettingsResult;
}

namespace quillet::hashwright {

enum class RunMode { Dialog, Stdin, Help, UsageError };

struct CommandLine {
    RunMode mode = RunMode::Dialog;
    std::string error;  // for UsageError: what was wrong
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// `arguments` without the program name.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
[[nodiscard]] std::string UsageText();

// Reads one line from `in`, prints the hash and the encrypted form on two lines to `out`;
// any failure goes to `err` and gives kExitFailure.
[[nodiscard]] int RunStdin(std::istream& in, std::ostream& out, std::ostream& err,
                           const SiteSettingsResult& site);

}  // namespace quillet::hashwright
