#include "setup/command_line.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "protocol/protocol_context.h"
#include "setup/client_identifier.h"
#include "setup/client_installation.h"
#include "setup/first_configuration.h"
#include "setup/setup_slots.h"
#include "setup/vendor_lookups.h"
#include "shared/host_port.h"
#include "shared/message_table.h"
#include "shared/option_reader.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"
#include "shared/vm_pre_configuration.h"

#include <istream>
#include <optional>
#include <ostream>

namespace quillet::setup {
namespace {

// "--name VALUE" of the command's names, "--no-start" alone; anything else is a usage error.
ReadOptionsResult ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& values,
                               bool noStart) {
    std::vector<OptionSpec> specs;
    for (const std::string& name : values) specs.push_back({"--" + name, OptionSpec::Kind::Value});
    if (noStart) specs.push_back({"--no-start", OptionSpec::Kind::Flag});
    return ReadOptions(args, specs, 1);
}

// The options without their dashes, as the commands below name them.
struct NamedOptions {
    const quillet::Options& options;
    [[nodiscard]] std::string Value(const std::string& key) const { return options.Value("--" + key); }
    [[nodiscard]] bool Has(const std::string& key) const { return options.Has("--" + key); }
};

// The storage server's port when --server names none.
constexpr std::uint16_t kDefaultServerPort = 50000;

std::optional<std::string> ReadSecretLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

class StreamLog : public InstallLog {
public:
    explicit StreamLog(std::ostream& out) : out_(out) {}
    void AppendLog(const std::string& text) override { out_ << text << std::flush; }

private:
    std::ostream& out_;
};

int Install(const NamedOptions& o, std::ostream& out, std::ostream& err, const CommandEnvironment& env) {
    const MessageTable& m = env.messages;
    const std::string preconfig = o.Value("preconfig");
    const std::string root = o.Value("root");
    if (preconfig.empty() || root.empty()) {
        err << "install needs --preconfig FILE and --root DIR\n\n" << UsageText();
        return kExitUsage;
    }
    auto fail = [&](const std::string& text) {
        err << text << "\n" << m[slot::kFailedToSetUpClient] << "\n";
        return kExitFailed;
    };
    const auto file = ReadClientPreConfiguration(preconfig);
    if (!file) return fail(m[slot::kUnableToReadConfiguration]);
    InstallPlan plan;
    if (const int failed = FillPlanFromPreConfiguration(*file, env.site, plan); failed != 0) return fail(m[failed]);
    const std::string portable = o.Value("portable");
    plan.mode = portable.empty() ? InstallMode::Installed : InstallMode::Portable;
    plan.installFolder = portable.empty() ? InstalledClientFolder() : platform::AbsolutePath(portable);
    plan.programFolder = env.programFolder;
    plan.clientName = ClientNameOfThisMachine();
    plan.clientIdentifier = MakeClientIdentifier();
    plan.rootFolder = platform::AbsolutePath(root);
    plan.makeLinks = false;
    plan.startClient = !o.Has("no-start");
    plan.clientArguments = {"--headless"};
    if (const std::string refused = CheckPlan(plan, m); !refused.empty()) {
        err << refused << "\n";
        return kExitFailed;
    }
    StreamLog log(out);
    if (!RunInstallation(plan, log, m)) return fail(m[slot::kFailedToSetUpClient]);
    out << "base folder: " << plan.installFolder << "\n";
    return kExitOk;
}

int FirstConfig(const NamedOptions& o, std::istream& in, std::ostream& out, std::ostream& err,
                const CommandEnvironment& env) {
    const MessageTable& m = env.messages;
    const std::string target = o.Value("preconfig-out");
    const std::string serverText = o.Value("server");
    const std::string vmFile = o.Value("vm-file");
    if (target.empty() || serverText.empty() == vmFile.empty() || o.Value("project").empty() ||
        o.Value("user").empty()) {
        err << "first-config needs --preconfig-out FILE, one of --server ADDR[:PORT] and --vm-file FILE, "
               "--project NAME and --user NAME\n\n"
            << UsageText();
        return kExitUsage;
    }
    FirstProject first{TrimmedBlanks(o.Value("project")), TrimmedBlanks(o.Value("user")), "", TrimmedBlanks(o.Value("email"))};
    const auto password = ReadSecretLine(in);
    first.password = password ? TrimmedBlanks(*password) : std::string();

    protocol::ProtocolContext context{env.shared, env.timing, m, env.site};
    SetupConnection connection(context);
    FoundServer server;
    if (!vmFile.empty()) {
        const auto vm = ReadVmPreConfiguration(vmFile);
        if (!vm) {
            err << m[slot::kInvalidVmConfiguration] << "\n";
            return kExitFailed;
        }
        server = VmServer(*vm, env.site);
        if (!ServerAnswers(connection, server.address, server.port)) {
            err << m[slot::kFailedToConnect] << "\n";
            return kExitFailed;
        }
    } else {
        const std::optional<HostPort> given = ParseHostPort(serverText, kDefaultServerPort);
        if (!given) {
            err << "--server must be ADDR or ADDR:PORT with a port from 1 to 65535\n";
            return kExitUsage;
        }
        server.address = given->host;
        server.port = given->port;
        // A Pi's discovery key is the one the vendor service lists for the local network.
        const auto list = FetchDiscoveryList(env.vendor, env.site.discoveryMask);
        if (!list) {
            err << m[slot::kNoServerFound] << "\n";
            return kExitFailed;
        }
        std::copy_n(list->key.begin(), server.discoveryKey.size(), server.discoveryKey.begin());
    }
    ServerSecrets secrets;
    if (const int failed = ReadServerSecrets(connection, server, secrets); failed != 0) {
        err << m[failed] << "\n";
        return kExitFailed;
    }
    if (first.email.empty()) first.email = FetchAdminEmail(env.vendor, secrets.machineIdentifier);
    if (ServerIsSetUp(connection, server, secrets.globalKey)) {
        err << m[slot::kAlreadySetUp] << "\n";
        return kExitFailed;
    }
    if (const std::string refused = CheckFirstProject(first, secrets.globalKey, m); !refused.empty()) {
        err << refused << "\n";
        return kExitFailed;
    }
    if (!WriteClientPreConfiguration(target, PreConfigurationFor(server, secrets, first, env.site))) {
        err << m[slot::kFailedToCreatePreConfiguration] << "\n";
        return kExitFailed;
    }
    out << m[slot::kPreConfigurationCreated] << "\n" << target << "\n";
    const int outcome = SendFirstProject(connection, server, secrets.globalKey, first);
    (outcome == slot::kDataTransmitted ? out : err) << m[outcome] << "\n";
    return outcome == slot::kDataTransmitted ? kExitOk : kExitFailed;
}

}  // namespace

bool IsCommandLineForm(const std::vector<std::string>& arguments) {
    return !arguments.empty();
}

std::string UsageText() {
    return "Usage:\n"
           "  QuilletSetup                  the setup wizard (a desktop is needed)\n"
           "  QuilletSetup install --preconfig FILE --root DIR [--portable DIR] [--no-start]\n"
           "        makes this machine a client: the client configuration from the pre-configuration\n"
           "        FILE, DIR for the synchronised files; the client's base folder is\n"
           "        ~/.local/share/QLT_Client, or the --portable DIR. The client is started headless\n"
           "        unless --no-start. No menu entries or desktop links are made.\n"
           "  QuilletSetup first-config --preconfig-out FILE (--server ADDR[:PORT] | --vm-file VMFILE)\n"
           "               --project NAME --user NAME [--email ADDR]\n"
           "        the first configuration of a server that is not set up yet: a Pi at ADDR (port\n"
           "        50000 unless given), its key from the vendor's discovery list, or the virtual\n"
           "        server of VMFILE; writes the client pre-configuration FILE, then sends the first\n"
           "        project and user. Input line: the user's password.\n"
           "  QuilletSetup --help | --version\n";
}

int RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err, const CommandEnvironment& environment) {
    if (arguments.empty()) {
        err << UsageText();
        return kExitUsage;
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << UsageText();
        return kExitOk;
    }
    if (command == "--version" && arguments.size() == 1) {
        out << VersionLine("QuilletSetup") << "\n";
        return kExitOk;
    }
    if (command == "install" || command == "first-config") {
        const bool install = command == "install";
        const ReadOptionsResult read =
            install ? ParseOptions(arguments, {"preconfig", "root", "portable"}, true)
                    : ParseOptions(arguments, {"preconfig-out", "server", "vm-file", "project", "user", "email"}, false);
        if (!read.ok()) {
            err << command << ": " << read.Error() << "\n\n" << UsageText();
            return kExitUsage;
        }
        const NamedOptions o{read.options};
        return install ? Install(o, out, err, environment) : FirstConfig(o, in, out, err, environment);
    }
    err << "unknown command '" << command << "'\n\n" << UsageText();
    return kExitUsage;
}

}  // namespace quillet::setup
