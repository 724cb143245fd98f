#pragma once
// The administrator's command line: creating a first configuration, managing projects and
// users in it, and backing up the data folder. Secrets come from the input stream, one per line,
// never from the arguments. Changes to a running server's file take effect when it reloads it
// (SIGHUP); an unknown option is refused with the usage, never dropped.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {
struct SiteSettings;
}

namespace quillet::storage {

struct AdminResult {
    int exitCode = 0;
    std::string message;  // for standard output (success) or standard error (failure)
};

// For the long commands (backup): where to tell that it waits, and whether to stop (asked
// between steps).
struct AdminProgress {
    std::ostream* lines = nullptr;
    std::function<bool()> interrupted;
};

// arguments without the program name, e.g. {"init", "--data", "/srv/q", ...}. in supplies the
// secrets the command needs. prompts, when given, is where a person at a terminal is asked for
// each secret: typing is then hidden and every password is asked twice. Passwords and the global
// key must have at least 8 characters; an empty remote password at init makes a random one.
[[nodiscard]] AdminResult RunAdminCommand(const std::vector<std::string>& arguments, std::istream& in,
                                          const SiteSettings& site, std::ostream* prompts = nullptr,
                                          const AdminProgress& progress = {});
// The usage text.
[[nodiscard]] std::string UsageText();

}  // namespace quillet::storage
