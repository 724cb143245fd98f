#pragma once
// The server remote program's forms for a terminal, for servers administered over SSH:
//   QuilletServerRemote ping (--preconfig FILE | --server ADDR[:PORT])
//   QuilletServerRemote logs --out FILE (--preconfig FILE | --server ADDR[:PORT])
//   QuilletServerRemote upload FILE... (--preconfig FILE | --server ADDR[:PORT])
//   QuilletServerRemote set-remote-password --preconfig FILE [--server ADDR[:PORT]]
// The connection comes from a client pre-configuration file, as "Read Config-XML" fills the
// window, and --server names another address. Secrets the file lacks are read from the input
// stream, one per line, never from the arguments. No Qt: these forms run without a display.

#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::protocol {
struct Timing;
}

namespace quillet::remote {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

[[nodiscard]] std::string UsageText();

// Where the secrets come from and where the questions for them go.
struct SecretStreams {
    std::istream& in;
    // Set when a person types at a terminal: each secret is asked for there with the typing
    // hidden, and a new password twice. Null for piped input.
    std::ostream* prompts = nullptr;
};

// arguments without the program name, not empty. Results go to out, failures to err.
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& arguments, const SecretStreams& secrets,
                                 std::ostream& out, std::ostream& err, const MessageTable& messages,
                                 const SiteSettings& site, const protocol::Timing& timing);

}  // namespace quillet::remote
