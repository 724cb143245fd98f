#include "services/storage/admin_commands.h"

#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/system_error.h"
#include "platform/terminal.h"
#include "services/storage/data_backup.h"
#include "services/storage/data_generation.h"
#include "services/storage/project_paths.h"
#include "services/storage/server_config.h"
#include "shared/client_pre_configuration.h"
#include "shared/identifier_case.h"
#include "shared/md5.h"
#include "shared/option_reader.h"
#include "shared/port_text.h"
#include "shared/text_forms.h"
#include "shared/vm_pre_configuration.h"

#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

namespace quillet::storage {
namespace {

// The options each command takes; any other is refused with the usage.
std::optional<std::vector<OptionSpec>> SpecsOf(const std::string& command) {
    using K = OptionSpec::Kind;
    const OptionSpec config{"--config", K::Value};
    const OptionSpec project{"--project", K::Value};
    const OptionSpec user{"--user", K::Value};
    if (command == "init")
        return std::vector<OptionSpec>{{"--data", K::Value}, project, user, {"--listen", K::Value}, {"--port", K::Value}, config};
    if (command == "add-project") return std::vector<OptionSpec>{config, project};
    if (command == "add-user")
        return std::vector<OptionSpec>{config, project, user, {"--no-write", K::Values}, {"--preconfig-out", K::Value},
                                       {"--address", K::Value}};
    if (command == "remove-user" || command == "set-password") return std::vector<OptionSpec>{config, project, user};
    if (command == "set-remote-password") return std::vector<OptionSpec>{config};
    if (command == "vm-preconfig")
        return std::vector<OptionSpec>{config, {"--out", K::Value}, {"--address", K::Value}, {"--www-port", K::Value}};
    if (command == "backup") return std::vector<OptionSpec>{config, {"--out", K::Value}, {"--wait", K::Value}};
    return std::nullopt;
}

std::string Value(const Options& o, const std::string& key) { return o.Value("--" + key); }

constexpr std::size_t kShortestSecret = 8;

std::optional<std::string> ReadLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Where the secrets come from: lines of a stream, and a person at a terminal when prompts is set.
struct SecretSource {
    std::istream& in;
    std::ostream* prompts;

    std::optional<std::string> Ask(const std::string& question) const {
        if (prompts != nullptr) *prompts << question << ": " << std::flush;
        const platform::HiddenTyping hidden;
        return ReadLine(in);
    }
};

enum class SecretKind { Key, Password, OptionalPassword };

struct SecretAnswer {
    std::optional<std::string> text;  // set when the answer stands
    std::string refusal;              // why it does not
};

// what: "the global key", "the user's password" …; line: where it stands in piped input.
SecretAnswer AskSecret(const SecretSource& source, SecretKind kind, const std::string& what, const std::string& line) {
    const std::string place = source.prompts != nullptr ? what : what + " (" + line + ")";
    const auto first = source.Ask(what);
    if (!first || (first->empty() && kind != SecretKind::OptionalPassword))
        return {std::nullopt, place + " is missing"};
    if (first->empty()) return {first, {}};
    if (first->size() < kShortestSecret)
        return {std::nullopt, place + " must have at least " + std::to_string(kShortestSecret) + " characters"};
    // A typing error in a hidden field would lock its owner out.
    if (source.prompts != nullptr && kind != SecretKind::Key) {
        const auto again = source.Ask("Repeat " + what);
        if (!again || *again != *first) return {std::nullopt, "the two entries of " + what + " differ"};
    }
    return {first, {}};
}

std::string RandomHex(std::size_t bytes) {
    std::vector<std::uint8_t> r(bytes);
    platform::FillRandom(r.data(), r.size());
    return HexLower(r.data(), r.size());
}

AdminResult Fail(const std::string& message) { return {1, message}; }

std::string Why() { return platform::SystemErrorText(platform::LastSystemError()); }

// What holds for a server that runs while its file is edited.
constexpr const char* kReloadHint =
    " (a running server takes it when it reloads its configuration: systemctl reload quilletserver, or "
    "SIGHUP; the listening address and port, the data folder and the relay registration at its next start)";

// Loads the file named by --config, runs change on it and saves it.
template <typename Change>
AdminResult EditConfig(const Options& o, const SiteSettings& site, Change change) {
    const std::string path = Value(o, "config");
    if (path.empty()) return Fail("--config FILE is required");
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) return Fail("configuration '" + path + "' refused: " + load.error);
    std::string message;
    if (!change(*load.config, message)) return Fail(message);
    const std::string check = CheckServerConfig(*load.config);
    if (!check.empty()) return Fail(check);
    if (!SaveServerConfig(*load.config, path, site)) return Fail("cannot write '" + path + "'");
    return {0, message + kReloadHint};
}

AdminResult Init(const Options& o, std::istream& in, std::ostream* prompts, const SiteSettings& site) {
    const std::string data = Value(o, "data");
    const std::string project = Value(o, "project");
    const std::string user = Value(o, "user");
    if (data.empty()) return Fail("init needs --data DIR");
    if (project.empty() != user.empty()) return Fail("init takes --project and --user together, or neither");
    const std::string path = Value(o, "config").empty() ? data + "/QuilletServer.xml" : Value(o, "config");
    if (platform::Exists(path)) return Fail("'" + path + "' exists already; init never overwrites a configuration");
    ServerConfig c;
    c.dataFolder = data;
    if (!Value(o, "listen").empty()) c.listenAddress = Value(o, "listen");
    if (!Value(o, "port").empty()) {
        const int port = std::atoi(Value(o, "port").c_str());
        if (port < 1 || port > 65535) return Fail("--port must be from 1 to 65535");
        c.port = static_cast<std::uint16_t>(port);
    }
    const SecretSource source{in, prompts};
    const SecretAnswer globalKey = AskSecret(source, SecretKind::Key, "the global key", "first input line");
    if (!globalKey.text) return Fail(globalKey.refusal);
    c.globalKey = *globalKey.text;
    c.discoveryKeyHex = RandomHex(16);
    c.machineIdentifier = UpperIdentifier(RandomHex(16));
    c.relaySecret = RandomHex(16);
    if (!project.empty()) {
        if (!IsValidName(project) || !IsValidName(user)) return Fail("invalid project or user name");
        const SecretAnswer password = AskSecret(source, SecretKind::Password, user + "'s password", "second input line");
        if (!password.text) return Fail(password.refusal);
        const SecretAnswer remote =
            AskSecret(source, SecretKind::OptionalPassword, "the remote-administration password", "third input line");
        if (!remote.text) return Fail(remote.refusal);
        c.projects.push_back({project, {{user, HashPassword(*password.text, site), {}}}});
        // Set up by hand: the setup program's first configuration is not needed any more.
        c.setUp = true;
        c.remotePasswordHash = HashPassword(!remote.text->empty() ? *remote.text : RandomHex(16), site);
    } else {
        // Waits for the setup program, which reads this password once and hands it to the user.
        c.initialRemotePassword = RandomHex(8);
        c.remotePasswordHash = HashPassword(c.initialRemotePassword, site);
    }
    const std::string check = CheckServerConfig(c);
    if (!check.empty()) return Fail(check);
    (void)platform::MakeFolderPath(data);
    // Projects, trash and logs lie below: no other user of the machine looks in.
    if (!platform::SetPermissions(data, 0700)) return Fail("cannot restrict access to '" + data + "'");
    (void)platform::MakeFolderPath(DataPaths{data}.Projects());
    for (const auto& p : c.projects) (void)platform::MakeFolderPath(DataPaths{data}.ProjectRoot(p.name));
    if (!EnsureDataGeneration(data)) return Fail("cannot write the data folder's identity in '" + data + "'");
    if (!SaveServerConfig(c, path, site)) return Fail("cannot write '" + path + "'");
    return {0, "created '" + path + "'"};
}

// The file the setup program reads to configure this server as a virtual one: where to reach it
// and its discovery key under the identifier's pre-configuration key.
AdminResult WriteVmPreConfiguration(const Options& o, const SiteSettings& site) {
    const std::string path = Value(o, "config");
    const std::string out = Value(o, "out");
    if (path.empty() || out.empty()) return Fail("vm-preconfig needs --config FILE and --out FILE");
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) return Fail("configuration '" + path + "' refused: " + load.error);
    const ServerConfig& c = *load.config;
    VmPreConfiguration vm;
    vm.serverIp = Value(o, "address").empty() ? c.listenAddress : Value(o, "address");
    if (vm.serverIp == "0.0.0.0" || vm.serverIp == "::")
        return Fail("the server listens on every address: name the one to reach it by with --address ADDR");
    const auto www = ParsePortText(Value(o, "www-port").empty() ? "80" : Value(o, "www-port"));
    if (!www) return Fail("--www-port must be from 1 to 65535");
    if (c.port == 0) return Fail("the configuration has no fixed Port");
    vm.serverPort = c.port;
    vm.wwwPort = *www;
    vm.identifier = c.machineIdentifier;
    vm.keyHex = VmKeyText(c.discoveryKeyHex, c.machineIdentifier, site);
    const std::string text = VmPreConfigurationText(vm);
    if (vm.keyHex.empty() || text.empty() || !ParseVmPreConfiguration(text))
        return Fail("the configuration's address, identifier or discovery key cannot stand in a VM file");
    if (!platform::WritePrivateFile(out, text)) return Fail("cannot write '" + out + "': " + Why());
    return {0, "wrote '" + out + "'"};
}

// The pre-configuration file of a user who is not the administrator: how to reach the server
// (directly at ADDR, else through the relay the server registers with), the global key and the
// user's password in their stored form, and no remote password: that stays the administrator's.
std::optional<ClientPreConfiguration> UserPreConfiguration(const ServerConfig& c, const std::string& address,
                                                           const std::string& project, const std::string& user,
                                                           const std::string& password, const SiteSettings& site,
                                                           std::string& refusal) {
    ClientPreConfiguration v;
    const std::string reach = !address.empty() ? address : c.listenAddress;
    const bool everywhere = reach.empty() || reach == "0.0.0.0" || reach == "::";
    if (everywhere && c.relayAddress.empty()) {
        refusal = "the server listens on every address: name the one to reach it by with --address ADDR";
        return std::nullopt;
    }
    if (!everywhere && c.port == 0) {
        refusal = "the configuration has no fixed Port";
        return std::nullopt;
    }
    v.isVm = !everywhere;  // the direct form; otherwise clients go through the relay
    v.server = everywhere ? std::string() : reach;
    v.listenPort = everywhere ? std::string() : std::to_string(c.port);
    v.wwwPort = "80";
    v.globalKey = EncryptText(c.globalKey, site);
    v.relayServiceIdentifier = c.machineIdentifier;
    v.projectName = project;
    v.userName = user;
    v.userPassword = EncryptText(password, site);
    return v;
}

AdminResult AddUser(const Options& o, std::istream& in, std::ostream* prompts, const SiteSettings& site) {
    const std::string path = Value(o, "config");
    const std::string project = Value(o, "project");
    const std::string user = Value(o, "user");
    const std::string out = Value(o, "preconfig-out");
    if (path.empty() || project.empty() || user.empty()) return Fail("add-user needs --config FILE, --project NAME and --user NAME");
    if (!Value(o, "address").empty() && out.empty()) return Fail("--address names the server in the file of --preconfig-out FILE");
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) return Fail("configuration '" + path + "' refused: " + load.error);
    ServerConfig& c = *load.config;
    ProjectConfig* p = c.FindProject(project);
    if (!p) return Fail("no project '" + project + "'");
    if (!IsValidName(user)) return Fail("invalid user name '" + user + "'");
    if (p->FindUser(user)) return Fail("user '" + user + "' exists already in '" + project + "'");
    const SecretAnswer password = AskSecret({in, prompts}, SecretKind::Password, user + "'s password", "input line");
    if (!password.text) return Fail(password.refusal);
    p->users.push_back({user, HashPassword(*password.text, site), o.Values("--no-write")});
    if (const std::string check = CheckServerConfig(c); !check.empty()) return Fail(check);
    std::string wrote;
    if (!out.empty()) {
        // Written first: a user whose file could not be written is not added either.
        std::string refusal;
        const auto file = UserPreConfiguration(c, Value(o, "address"), project, user, *password.text, site, refusal);
        if (!file) return Fail(refusal);
        if (!WriteClientPreConfiguration(out, *file)) return Fail("cannot write '" + out + "': " + Why());
        wrote = "; wrote '" + out + "' for " + user + " (readable by you only: hand it over safely)";
    }
    if (!SaveServerConfig(c, path, site)) {
        if (!out.empty()) (void)platform::RemoveFile(out);
        return Fail("cannot write '" + path + "'");
    }
    return {0, "user '" + user + "' added to '" + project + "'" + wrote + kReloadHint};
}

AdminResult Backup(const Options& o, const SiteSettings& site, const AdminProgress& progress) {
    const std::string path = Value(o, "config");
    const std::string out = Value(o, "out");
    if (path.empty() || out.empty()) return Fail("backup needs --config FILE and --out DIR");
    BackupRequest request;
    if (const std::string wait = Value(o, "wait"); !wait.empty()) {
        const auto seconds = ParsePortText(wait);  // digits only, 1 to 65535
        if (!seconds) return Fail("--wait must be a number of seconds from 1 to 65535");
        request.waitSeconds = *seconds;
    }
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) return Fail("configuration '" + path + "' refused: " + load.error);
    request.dataFolder = load.config->dataFolder;
    request.configFile = path;
    request.out = out;
    std::ostringstream quiet;
    const BackupOutcome outcome =
        MakeBackup(request, progress.lines != nullptr ? *progress.lines : quiet, progress.interrupted);
    return {outcome.ok ? 0 : 1, outcome.message};
}

}  // namespace

std::string UsageText() {
    return "usage:\n"
           "  QuilletServer --config FILE                 run the server\n"
           "  QuilletServer init --data DIR [--project NAME --user NAME] [--listen ADDR] [--port N]\n"
           "        input lines: global key; with --user also the user's password and the remote password\n"
           "  QuilletServer add-project --config FILE --project NAME\n"
           "  QuilletServer add-user --config FILE --project NAME --user NAME [--no-write FOLDER]...\n"
           "               [--preconfig-out FILE [--address ADDR]]\n"
           "        input line: the user's password. --preconfig-out writes the user's client\n"
           "        pre-configuration file (0600, without the remote-administration password); clients\n"
           "        reach the server at ADDR, else at its listening address, else through its relay\n"
           "  QuilletServer remove-user --config FILE --project NAME --user NAME\n"
           "  QuilletServer set-password --config FILE --project NAME --user NAME   (input: new password)\n"
           "  QuilletServer set-remote-password --config FILE                        (input: new password)\n"
           "  QuilletServer vm-preconfig --config FILE --out FILE [--address ADDR] [--www-port N]\n"
           "        writes the file with which QuilletSetup configures this server as a virtual one\n"
           "  QuilletServer backup --config FILE --out DIR [--wait SECONDS]\n"
           "        copies the data folder into the new or empty DIR while the server runs: new sessions\n"
           "        are refused and the copy begins once the running ones have ended (at most SECONDS,\n"
           "        300 unless given); the copy holds no lock and no temporary files\n"
           "  QuilletServer --help | --version\n"
           "\n"
           "Changes to the configuration file reach a running server when it reloads it (SIGHUP,\n"
           "systemctl reload quilletserver); the listening address and port, the data folder and the\n"
           "relay registration wait for its next start.\n";
}

AdminResult RunAdminCommand(const std::vector<std::string>& args, std::istream& in, const SiteSettings& site,
                            std::ostream* prompts, const AdminProgress& progress) {
    if (args.empty()) return Fail(UsageText());
    const std::string& command = args[0];
    if (std::find(args.begin() + 1, args.end(), "--help") != args.end()) return {0, UsageText()};
    const auto specs = SpecsOf(command);
    if (!specs) return Fail("unknown command '" + command + "'\n" + UsageText());
    const ReadOptionsResult read = ReadOptions(args, *specs, 1);
    if (!read.ok()) return Fail(command + ": " + read.Error() + "\n" + UsageText());
    const Options& o = read.options;
    const std::string project = Value(o, "project");
    const std::string user = Value(o, "user");
    if (command == "init") return Init(o, in, prompts, site);
    if (command == "vm-preconfig") return WriteVmPreConfiguration(o, site);
    if (command == "backup") return Backup(o, site, progress);
    if (command == "add-user") return AddUser(o, in, prompts, site);
    if (command == "add-project") {
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            if (!IsValidName(project)) return m = "invalid project name '" + project + "'", false;
            if (c.FindProject(project)) return m = "project '" + project + "' exists already", false;
            c.projects.push_back({project, {}});
            (void)platform::MakeFolderPath(DataPaths{c.dataFolder}.ProjectRoot(project));
            return m = "project '" + project + "' added", true;
        });
    }
    if (command == "set-password") {
        const SecretAnswer answer = AskSecret({in, prompts}, SecretKind::Password, user + "'s password", "input line");
        if (!answer.text) return Fail(answer.refusal);
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            ProjectConfig* p = c.FindProject(project);
            UserRecord* u = p ? p->FindUser(user) : nullptr;
            if (!u) return m = "no user '" + user + "' in '" + project + "'", false;
            u->passwordHash = HashPassword(*answer.text, site);
            return m = "password of '" + user + "' changed", true;
        });
    }
    if (command == "remove-user") {
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            ProjectConfig* p = c.FindProject(project);
            if (!p || !p->FindUser(user)) return m = "no user '" + user + "' in '" + project + "'", false;
            std::erase_if(p->users, [&](const UserRecord& r) { return r.name == user; });
            return m = "user '" + user + "' removed from '" + project + "'", true;
        });
    }
    if (command == "set-remote-password") {
        const SecretAnswer answer =
            AskSecret({in, prompts}, SecretKind::Password, "the remote-administration password", "input line");
        if (!answer.text) return Fail(answer.refusal);
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            c.remotePasswordHash = HashPassword(*answer.text, site);
            c.initialRemotePassword.clear();
            return m = "remote password changed", true;
        });
    }
    return Fail("unknown command '" + command + "'\n" + UsageText());  // a command of SpecsOf not served
}

}  // namespace quillet::storage
