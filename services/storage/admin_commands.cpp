#include "services/storage/admin_commands.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "services/storage/project_paths.h"
#include "services/storage/server_config.h"
#include "shared/file_neu.h"
#include "shared/identifier_case.h"
#include "shared/md5.h"
#include "shared/text_forms.h"

#include <istream>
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

std::optional<std::string> ReadSecret(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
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

AdminResult Init(const Options& o, std::istream& in, const SiteSettings& site) {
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
    auto globalKey = ReadSecret(in);
    if (!globalKey || globalKey->size() < 8) return Fail("the global key (first input line) must have at least 8 characters");
    c.globalKey = *globalKey;
    c.discoveryKeyHex = RandomHex(16);
    c.machineIdentifier = UpperIdentifier(RandomHex(16));
    if (!project.empty()) {
        auto password = ReadSecret(in);
        if (!password || password->empty()) return Fail("the user's password (second input line) is missing");
        auto remote = ReadSecret(in);
        if (!IsValidName(project) || !IsValidName(user)) return Fail("invalid project or user name");
        c.projects.push_back({project, {{user, HashPassword(*password, site), {}}}});
        // Set up by hand: the setup program's first configuration is not needed any more.
        c.setUp = true;
        c.remotePasswordHash = HashPassword(remote && !remote->empty() ? *remote : RandomHex(16), site);
    } else {
        // Waits for the setup program, which reads this password once and hands it to the user.
        c.initialRemotePassword = RandomHex(8);
        c.remotePasswordHash = HashPassword(c.initialRemotePassword, site);
    }
    const std::string check = CheckServerConfig(c);
    if (!check.empty()) return Fail(check);
    CFileNeu::CreateFolderPath(data);
    CFileNeu::CreateFolderPath(DataPaths{data}.Projects());
    for (const auto& p : c.projects) CFileNeu::CreateFolderPath(DataPaths{data}.ProjectRoot(p.name));
    if (!SaveServerConfig(c, path, site)) return Fail("cannot write '" + path + "'");
    return {0, "created '" + path + "'"};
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
           "  QuilletServer set-remote-password --config FILE                        (input: new password)\n";
}

AdminResult RunAdminCommand(const std::vector<std::string>& args, std::istream& in, const SiteSettings& site) {
    if (args.empty()) return Fail(UsageText());
    const std::string& command = args[0];
    const Options o = ParseOptions(args, 1);
    if (!o.error.empty()) return Fail(o.error + "\n" + UsageText());
    const std::string project = Value(o, "project");
    const std::string user = Value(o, "user");
    if (command == "init") return Init(o, in, site);
    if (command == "add-project") {
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            if (!IsValidName(project)) return m = "invalid project name '" + project + "'", false;
            if (c.FindProject(project)) return m = "project '" + project + "' exists already", false;
            c.projects.push_back({project, {}});
            CFileNeu::CreateFolderPath(DataPaths{c.dataFolder}.ProjectRoot(project));
            return m = "project '" + project + "' added", true;
        });
    }
    if (command == "add-user" || command == "set-password") {
        auto password = ReadSecret(in);
        if (!password || password->empty()) return Fail("the password (input line) is missing");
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
        auto password = ReadSecret(in);
        if (!password || password->empty()) return Fail("the password (input line) is missing");
        return EditConfig(o, site, [&](ServerConfig& c, std::string& m) {
            c.remotePasswordHash = HashPassword(*password, site);
            c.initialRemotePassword.clear();
            return m = "remote password changed", true;
        });
    }
    return Fail("unknown command '" + command + "'\n" + UsageText());
}

}  // namespace quillet::storage
