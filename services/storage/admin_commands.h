#pragma once
// The administrator's command line: creating a first configuration and managing projects and
// users in it. Secrets come from the input stream, one per line, never from the arguments.
// Changes to a running server's file take effect when it is started again.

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

// arguments without the program name, e.g. {"init", "--data", "/srv/q", ...}. in supplies the
// secrets the command needs. prompts, when given, is where a person at a terminal is asked for
// each secret: typing is then hidden and every password is asked twice. Passwords and the global
// key must have at least 8 characters; an empty remote password at init makes a random one.
[[nodiscard]] AdminResult RunAdminCommand(const std::vector<std::string>& arguments, std::istream& in,
                                          const SiteSettings& site, std::ostream* prompts = nullptr);
// The usage text.
[[nodiscard]] std::string UsageText();

}  // namespace quillet::storage
