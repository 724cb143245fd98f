#include "services/storage/admin_commands.h"

#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "services/storage/data_generation.h"
#include "services/storage/project_paths.h"
#include "services/storage/server_config.h"
#include "shared/identifier_case.h"
#include "shared/md5.h"
#include "shared/port_text.h"
#include "shared/text_forms.h"
#include "shared/vm_pre_configuration.h"

#include <istream>
#include <ostream>
#include <map>
#include <optional>

namespace quillet::storage {
namespace {

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> noWrite;
    std::string error;
};

Options ParseOptions(const std::vector<std::string>& args, std::size_t from) {
    Options o;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || i + 1 >= args.size()) {
            o.error = "unexpected argument '" + a + "'";
            return o;
        }
        if (a == "--no-write") o.noWrite.push_back(args[++i]);
        else o.values[a.substr(2)] = args[++i];
    }
    return o;
}

std::string Value(const Options& o, const std::string& key) {
    auto it = o.values.find(key);
    return it == o.values.end() ? std::string() : it->second;
}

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
    return {0, message + " (a running server takes this at its next start)"};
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
    if (!platform::WritePrivateFile(out, text)) return Fail("cannot write '" + out + "'");
    return {0, "wrote '" + out + "'"};
}

}  // namespace

std::string UsageText() {
    return "usage:\n"
           "  QuilletServer --config FILE                 run the server\n"
           "  QuilletServer init --data DIR [--project NAME --user NAME] [--listen ADDR] [--port N]\n"
           "        input lines: global key; with --user also the user's password and the remote password\n"
           "  QuilletServer add-project --config FILE --project NAME\n"
           "  QuilletServer add-user --config FILE --project NAME --user NAME [--no-write FOLDER]...\n"
           "        input line: the user's password\n"
           "  QuilletServer remove-user --config FILE --project NAME --user NAME\n"
           "  QuilletServer set-password --config FILE --project NAME --user NAME   (input: new password)\n"
           "  QuilletServer set-remote-password --config FILE                        (input: new password)\n"
           "  QuilletServer vm-preconfig --config FILE --out FILE [--address ADDR] [--www-port N]\n"
           "        writes the file with which QuilletSetup configures this server as a virtual one\n"
           "  QuilletServer --help | --version\n"
           "\n"
           "SIGHUP makes a running server read its configuration file again.\n";
}

AdminResult RunAdminCommand(const std::vector<std::string>& args, std::istream& in, const SiteSettings& site,
                            std::ostream* prompts) {
    if (args.empty()) return Fail(UsageText());
    const std::string& command = args[0];
    const Options o = ParseOptions(args, 1);
    if (!o.error.empty()) return Fail(o.error + "\n" + UsageText());
    const std::string project = Value(o, "project");
    const std::string user = Value(o, "user");
    if (command == "init") return Init(o, in, prompts, site);
    if (command == "vm-preconfig") return WriteVmPreConfiguration(o, site);
    if (command == "add-project") {
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            if (!IsValidName(project)) return m = "invalid project name '" + project + "'", false;
            if (c.FindProject(project)) return m = "project '" + project + "' exists already", false;
            c.projects.push_back({project, {}});
            (void)platform::MakeFolderPath(DataPaths{c.dataFolder}.ProjectRoot(project));
            return m = "project '" + project + "' added", true;
        });
    }
    if (command == "add-user" || command == "set-password") {
        const SecretAnswer answer = AskSecret({in, prompts}, SecretKind::Password, user + "'s password", "input line");
        if (!answer.text) return Fail(answer.refusal);
        const std::string* password = &*answer.text;
        const bool add = command == "add-user";
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            ProjectConfig* p = c.FindProject(project);
            if (!p) return m = "no project '" + project + "'", false;
            UserRecord* u = p->FindUser(user);
            if (add) {
                if (!IsValidName(user)) return m = "invalid user name '" + user + "'", false;
                if (u) return m = "user '" + user + "' exists already in '" + project + "'", false;
                p->users.push_back({user, HashPassword(*password, site), o.noWrite});
                return m = "user '" + user + "' added to '" + project + "'", true;
            }
            if (!u) return m = "no user '" + user + "' in '" + project + "'", false;
            u->passwordHash = HashPassword(*password, site);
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
    return Fail("unknown command '" + command + "'\n" + UsageText());
}

}  // namespace quillet::storage
