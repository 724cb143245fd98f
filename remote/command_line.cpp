#include "remote/command_line.h"

#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "platform/terminal.h"
#include "protocol/remote_connection.h"
#include "protocol/shared_values.h"
#include "remote/logs_archive.h"
#include "remote/pre_configuration.h"
#include "remote/remote_templates.h"
#include "shared/added_slots.h"
#include "shared/host_port.h"
#include "shared/message_table.h"
#include "shared/port_text.h"
#include "shared/utf.h"

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>

namespace quillet::remote {
namespace {

// The window's fields hold no longer password; a longer one could not be typed there again.
constexpr std::size_t kLongestPassword = kPasswordMaxLength;

struct Arguments {
    std::string command;
    std::map<std::string, std::string> options;  // "--name VALUE", without the dashes
    std::vector<std::string> files;              // upload's FILE...
    std::string error;

    [[nodiscard]] std::string Option(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

const std::map<std::string, std::set<std::string>>& AllowedOptions() {
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"ping", {"preconfig", "server"}},
        {"logs", {"preconfig", "server", "out"}},
        {"upload", {"preconfig", "server"}},
        {"set-remote-password", {"preconfig", "server"}},
    };
    return allowed;
}

Arguments Parse(const std::vector<std::string>& args) {
    Arguments a;
    a.command = args[0];
    const auto allowed = AllowedOptions().find(a.command);
    if (allowed == AllowedOptions().end()) {
        a.error = "unknown command '" + a.command + "'";
        return a;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            // Only upload takes files; "--" ends the options for a file whose name begins with them.
            if (a.command != "upload") {
                a.error = "unexpected argument '" + arg + "'";
                return a;
            }
            a.files.push_back(arg);
            continue;
        }
        if (arg == "--" && a.command == "upload") {
            a.files.insert(a.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        const std::string name = arg.substr(2);
        if (!allowed->second.count(name) || i + 1 >= args.size() || a.options.count(name)) {
            a.error = "unexpected argument '" + arg + "'";
            return a;
        }
        a.options[name] = args[++i];
    }
    return a;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One secret: a question at a terminal, a line of piped input otherwise; trimmed as the
// window's fields are. Nothing at the end of the input.
std::optional<std::string> AskSecret(const SecretStreams& secrets, const std::string& question) {
    if (secrets.prompts != nullptr) *secrets.prompts << question << ": " << std::flush;
    const platform::HiddenTyping hidden;
    std::string line;
    if (!std::getline(secrets.in, line)) return std::nullopt;
    return Trimmed(line);
}

class Command {
public:
    Command(const Arguments& arguments, const SecretStreams& secrets, std::ostream& out, std::ostream& err,
            const MessageTable& messages, const SiteSettings& site, const protocol::Timing& timing)
        : a_(arguments),
          secrets_(secrets),
          out_(out),
          err_(err),
          m_(messages),
          connection_(protocol::ProtocolContext{shared_, timing, messages, site}),
          site_(site) {}

    int Run() {
        if (const int refused = ReadTarget(); refused != kExitOk) return refused;
        if (a_.command == "ping") return Report(connection_.ActionPing(target_));
        if (a_.command == "logs") return FetchLogs();
        if (a_.command == "upload") return Upload();
        return SetRemotePassword();
    }

private:
    // The address, port and global key from the pre-configuration file and --server; the
    // remote password too when the file holds it.
    int ReadTarget() {
        const std::string file = a_.Option("preconfig");
        const std::string server = a_.Option("server");
        if (file.empty() && (server.empty() || a_.command == "set-remote-password")) {
            err_ << a_.command << " needs "
                 << (a_.command == "set-remote-password" ? "--preconfig FILE" : "--preconfig FILE or --server ADDR[:PORT]")
                 << "\n\n"
                 << UsageText();
            return kExitUsage;
        }
        std::string address;
        std::string port;
        if (!file.empty()) {
            const std::optional<PreConfiguration> values = ReadPreConfiguration(file, site_);
            if (!values) {
                err_ << m_[slot::kUnableToReadConfiguration] << " " << file << "\n";
                return kExitFailed;
            }
            address = values->address;
            port = values->port;
            if (values->globalKey) target_.globalKey = *values->globalKey;
            if (values->password) password_ = *values->password;
        }
        target_.port = 50000;
        if (!port.empty()) {
            const auto number = ParsePortText(port);
            if (!number) {
                err_ << m_[slot::kServerListenPort] << " '" << port << "': 1 - 65535\n";
                return kExitFailed;
            }
            target_.port = *number;
        }
        target_.host = address;
        if (!server.empty()) {
            // Without a port of its own, the pre-configuration file's (or the default) stays.
            const std::optional<HostPort> given = ParseHostPort(server, target_.port);
            if (!given) {
                err_ << "--server must be ADDR or ADDR:PORT with a port from 1 to 65535\n\n" << UsageText();
                return kExitUsage;
            }
            target_.host = given->host;
            target_.port = given->port;
        }
        if (target_.host.empty()) {
            err_ << m_[slot::kServerAddress] << ": " << file << " names none; give --server ADDR[:PORT]\n";
            return kExitFailed;
        }
        return kExitOk;
    }

    // The global key and the remote password, asked for in that order when the file lacks them.
    bool ReadSessionSecrets() {
        return Secret(target_.globalKey, m_[slot::kGlobalKey]) && Secret(password_, m_[slot::kPassword]);
    }
    bool Secret(std::string& value, const std::string& what) {
        if (!value.empty()) return true;
        value = AskSecret(secrets_, what).value_or(std::string());
        if (value.empty()) err_ << m_[slot::kFillInAllFields] << ": " << what << "\n";
        return !value.empty();
    }

    int FetchLogs() {
        const std::string target = a_.Option("out");
        if (target.empty()) {
            err_ << "logs needs --out FILE\n\n" << UsageText();
            return kExitUsage;
        }
        if (!ReadSessionSecrets()) return kExitFailed;
        // A folder of its own: a "serverlogs.zip" of the administrator's is never replaced.
        const platform::PrivateFolder work("quillet-remote-");
        const protocol::RemoteActionResult r = connection_.ActionFetchLogs(target_, password_, work.Path());
        if (!r.ok) return Report(r);
        if (!MoveLogsArchive(work.Path() + "/serverlogs.zip", target)) {
            err_ << m_[slot::kNoWriteAccess] << ": " << target << "\n";
            return kExitFailed;
        }
        out_ << m_[added_slot::kLogsSavedAs] << " '" << platform::AbsolutePath(target) << "'\n";
        return kExitOk;
    }

    int Upload() {
        if (a_.files.empty()) {
            err_ << "upload needs at least one FILE\n\n" << UsageText();
            return kExitUsage;
        }
        if (!ReadSessionSecrets()) return kExitFailed;
        const platform::PrivateFolder work("quillet-remote-");
        // One action per file, as the window sends them; the first failure ends the run, so
        // nothing is sent after a file the server did not take.
        for (const std::string& path : a_.files) {
            const std::size_t slash = path.find_last_of('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            const protocol::RemoteActionResult r =
                connection_.ActionSendConfigFile(target_, password_, path, name, work.Path());
            (void)platform::RemoveFile(work.Path() + "/XML_Config.zip");
            if (Report(r) != kExitOk) return kExitFailed;
        }
        return kExitOk;
    }

    int SetRemotePassword() {
        if (!ReadSessionSecrets()) return kExitFailed;
        const std::optional<std::string> newPassword = NewPassword();
        if (!newPassword) return kExitFailed;
        const protocol::RemoteActionResult r = connection_.ActionChangePassword(target_, password_, *newPassword);
        if (Report(r) != kExitOk) return kExitFailed;
        const std::string file = a_.Option("preconfig");
        switch (StoreRemotePassword(file, *newPassword, site_)) {
            case StoreResult::Saved:
                return kExitOk;
            case StoreResult::NotLoaded:
                err_ << m_[slot::kUnableToReadConfiguration] << " " << file << "\n";
                return kExitFailed;
            case StoreResult::NotSaved:
                // The server has the new password already: the file's old one no longer logs in.
                err_ << m_[slot::kNoWriteAccess] << ": " << file << "\n";
                return kExitFailed;
        }
        return kExitFailed;
    }

    std::optional<std::string> NewPassword() {
        const std::optional<std::string> first = AskSecret(secrets_, m_[slot::kNewPassword]);
        if (!first || first->empty()) {
            err_ << m_[slot::kFillInAllFields] << ": " << m_[slot::kNewPassword] << "\n";
            return std::nullopt;
        }
        if (Utf16Length(*first) > kLongestPassword) {
            err_ << m_[slot::kNewPassword] << ": 1 - " << kLongestPassword << "\n";
            return std::nullopt;
        }
        // A typing error in a hidden field would lock the administrator out.
        if (secrets_.prompts != nullptr && AskSecret(secrets_, m_[slot::kRepeat]) != first) {
            err_ << m_[slot::kNotCorrectlyRepeated] << "\n";
            return std::nullopt;
        }
        return first;
    }

    int Report(const protocol::RemoteActionResult& r) {
        (r.ok ? out_ : err_) << r.text << "\n";
        return r.ok ? kExitOk : kExitFailed;
    }

    const Arguments& a_;
    const SecretStreams& secrets_;
    std::ostream& out_;
    std::ostream& err_;
    const MessageTable& m_;
    protocol::SharedValues shared_;
    protocol::RemoteConnection connection_;
    const SiteSettings& site_;
    protocol::RemoteTarget target_;
    std::string password_;
};

}  // namespace

std::string UsageText() {
    return "Usage:\n"
           "  QuilletServerRemote              the administrator's window (a desktop is needed)\n"
           "  QuilletServerRemote ping (--preconfig FILE | --server ADDR[:PORT])\n"
           "  QuilletServerRemote logs --out FILE (--preconfig FILE | --server ADDR[:PORT])\n"
           "        downloads the server's logs as a ZIP archive to FILE\n"
           "  QuilletServerRemote upload FILE... (--preconfig FILE | --server ADDR[:PORT])\n"
           "        sends configuration files to the server, one after the other (a new\n"
           "        QuilletServer.xml is checked and takes effect at the server's next start or reload)\n"
           "  QuilletServerRemote set-remote-password --preconfig FILE [--server ADDR[:PORT]]\n"
           "        changes the server's remote password and writes it into the pre-configuration FILE\n"
           "  QuilletServerRemote --help | --version\n"
           "\n"
           "The client pre-configuration FILE gives the server's address, port (50000 unless given),\n"
           "global key and remote password; --server names another address. Input lines, for what\n"
           "the file lacks, in this order: the global key, the remote password, and for\n"
           "set-remote-password the new password. At a terminal each is asked for with the typing\n"
           "hidden. Exit codes: 0 done, 1 refused or failed, 2 wrong arguments.\n";
}

int RunCommandLine(const std::vector<std::string>& arguments, const SecretStreams& secrets, std::ostream& out,
                   std::ostream& err, const MessageTable& messages, const SiteSettings& site,
                   const protocol::Timing& timing) {
    if (arguments.empty()) {
        err << UsageText();
        return kExitUsage;
    }
    const Arguments parsed = Parse(arguments);
    if (!parsed.error.empty()) {
        err << parsed.error << "\n\n" << UsageText();
        return kExitUsage;
    }
    Command command(parsed, secrets, out, err, messages, site, timing);
    return command.Run();
}

}  // namespace quillet::remote
