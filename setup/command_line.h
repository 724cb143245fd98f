#pragma once
// The setup's forms for machines without a desktop:
//   QuilletSetup install --preconfig FILE --root DIR [--portable DIR] [--no-start]
//   QuilletSetup first-config --preconfig-out FILE (--server ADDR[:PORT] | --vm-file FILE)
//                --project NAME --user NAME [--email ADDR]
// Secrets come from the input stream, never from the arguments. Texts are those of the dialogs,
// in the message table's language.

#include "protocol/vendor_web_fetch.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::protocol {
class SharedValues;
struct Timing;
}

namespace quillet::setup {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandEnvironment {
    const MessageTable& messages;
    const SiteSettings& site;
    const protocol::Timing& timing;
    protocol::SharedValues& shared;
    protocol::WebBodyFetch vendor;  // the vendor web service
    std::string programFolder;      // where QuilletClient and config/ lie
};

// true when there are arguments: they are for the command line (an unknown one is a usage
// error); without any the dialogs open.
[[nodiscard]] bool IsCommandLineForm(const std::vector<std::string>& arguments);
[[nodiscard]] std::string UsageText();

// arguments without the program name. Messages go to out (progress, success) and err (failure).
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                                 std::ostream& err, const CommandEnvironment& environment);

}  // namespace quillet::setup
