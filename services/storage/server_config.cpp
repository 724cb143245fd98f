#include "services/storage/server_config.h"

#include "platform/file.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "shared/config_values.h"
#include "shared/text_forms.h"
#include "shared/version.h"
#include "shared/xml_file.h"

namespace quillet::storage {
namespace {

const std::string kRoot = "QuilletServer";
const CXmlFile::Path kServer = {kRoot, "Server"};

// Reads a numbered list Prefix1, Prefix2, … of texts until the first missing one.
std::vector<std::string> ReadList(const CXmlFile& xml, const CXmlFile::Path& path,
                                  const std::string& prefix) {
    std::vector<std::string> out;
    for (int i = 1;; ++i) {
        std::string v = xml.GetValue(path, prefix + std::to_string(i));
        if (v.empty()) break;
        out.push_back(v);
    }
    return out;
}

}  // namespace

const UserRecord* ProjectConfig::FindUser(const std::string& userName) const {
    for (const auto& u : users)
        if (u.name == userName) return &u;
    return nullptr;
}
UserRecord* ProjectConfig::FindUser(const std::string& userName) {
    return const_cast<UserRecord*>(static_cast<const ProjectConfig*>(this)->FindUser(userName));
}
const ProjectConfig* ServerConfig::FindProject(const std::string& name) const {
    for (const auto& p : projects)
        if (p.name == name) return &p;
    return nullptr;
}
ProjectConfig* ServerConfig::FindProject(const std::string& name) {
    return const_cast<ProjectConfig*>(static_cast<const ServerConfig*>(this)->FindProject(name));
}

std::string CheckServerConfig(const ServerConfig& c) {
    if (c.listenAddress.empty()) return "ListenAddress is empty";
    if (c.globalKey.empty()) return "GlobalKey is missing or cannot be decrypted";
    if (c.remotePasswordHash.size() != 32) return "RemotePassword is not a password hash";
    if (!IsLowerHex(c.discoveryKeyHex, 32)) return "DiscoveryKey must be 32 lower-case hexadecimal digits";
    if (c.machineIdentifier.size() != 32) return "MachineIdentifier must have 32 characters";
    if (c.dataFolder.empty()) return "DataFolder is empty";
    if (c.maxClients < 1) return "MaxClients must be at least 1";
    if (c.rescanLoginWaitMs < 0 || c.rescanLoginWaitMs > kMostRescanLoginWaitMs)
        return "RescanLoginWaitMs must be a number from 0 to " + std::to_string(kMostRescanLoginWaitMs);
    for (std::size_t i = 0; i < c.projects.size(); ++i) {
        const auto& p = c.projects[i];
        if (!IsValidName(p.name)) return "Project" + std::to_string(i + 1) + ": invalid name '" + p.name + "'";
        for (std::size_t j = 0; j < i; ++j)
            if (c.projects[j].name == p.name) return "Project '" + p.name + "' appears twice";
        for (std::size_t k = 0; k < p.users.size(); ++k) {
            const auto& u = p.users[k];
            if (!IsValidName(u.name))
                return "Project '" + p.name + "', User" + std::to_string(k + 1) + ": invalid name";
            if (u.passwordHash.size() != 32)
                return "Project '" + p.name + "', user '" + u.name + "': Password is not a password hash";
            for (std::size_t j = 0; j < k; ++j)
                if (p.users[j].name == u.name)
                    return "Project '" + p.name + "': user '" + u.name + "' appears twice";
        }
    }
    return {};
}

ConfigLoad LoadServerConfig(const std::string& path, const SiteSettings& site) {
    ConfigLoad result;
    CXmlFile xml;
    if (!xml.Load(path)) {
        result.error = "cannot read '" + path + "' as XML";
        return result;
    }
    if (xml.FindElement({kRoot}) == nullptr || xml.FindElement(kServer) == nullptr) {
        result.error = "'" + path + "' has no element " + kRoot + "/Server";
        return result;
    }
    ServerConfig c;
    auto text = [&](const std::string& name) { return xml.GetValue(kServer, name); };
    ConfigValues values(xml, kServer);
    auto number = [&](const std::string& name, long long low, long long high, long long fallback,
                      long long& out) {
        out = fallback;
        if (values.Number(name, low, high, out)) return true;
        result.error = values.Error();
        return false;
    };
    long long n = 0;
    if (!text("ListenAddress").empty()) c.listenAddress = text("ListenAddress");
    if (!number("Port", 0, 65535, 50000, n)) return result;  // 0: any free port
    c.port = static_cast<std::uint16_t>(n);
    c.globalKey = DecryptText(text("GlobalKey"), site);
    c.remotePasswordHash = text("RemotePassword");
    c.initialRemotePassword = DecryptText(text("InitialRemotePassword"), site);
    c.relaySecret = DecryptText(text("RelaySecret"), site);
    c.discoveryKeyHex = text("DiscoveryKey");
    c.machineIdentifier = text("MachineIdentifier");
    const std::string version = text("Version").empty() ? std::string(kProgramVersion) : text("Version");
    const auto dot = version.find('.');
    long long major = 0, minor = 0;
    if (dot == std::string::npos || !ParseBoundedNumber(version.substr(0, dot), 0, 255, major) ||
        !ParseBoundedNumber(version.substr(dot + 1), 0, 255, minor)) {
        result.error = "Version must read MAJOR.MINOR";
        return result;
    }
    c.versionMajor = static_cast<std::uint8_t>(major);
    c.versionMinor = static_cast<std::uint8_t>(minor);
    c.setUp = CXmlFile::IsTrueText(text("SetUp"));
    c.adminEmail = text("AdminEmail");
    if (!number("MaxClients", 1, 10000, kDefaultMaxClients, n)) return result;
    c.maxClients = static_cast<int>(n);
    c.dataFolder = text("DataFolder");
    if (c.dataFolder.empty()) c.dataFolder = platform::ParentFolder(path);
    if (c.dataFolder.empty()) c.dataFolder = ".";
    if (!number("ServerClass", 0, 255, 1, n)) return result;
    c.serverClass = static_cast<std::uint8_t>(n);
    c.externalAddress = text("ExternalAddress");
    if (!number("IdleTimeoutSeconds", 1, 86400, 300, n)) return result;
    c.idleTimeoutSeconds = static_cast<int>(n);
    if (!number("FrameTimeoutSeconds", 1, 3600, 30, n)) return result;
    c.frameTimeoutSeconds = static_cast<int>(n);
    if (!number("LoginDeadlineSeconds", 1, 3600, 30, n)) return result;
    c.loginDeadlineSeconds = static_cast<int>(n);
    if (!number("RescanLoginWaitMs", 0, kMostRescanLoginWaitMs, kDefaultRescanLoginWaitMs, n)) return result;
    c.rescanLoginWaitMs = static_cast<int>(n);
    if (!number("ConnectionsPerAddress", 1, 10000, 8, n)) return result;
    c.connectionsPerAddress = static_cast<int>(n);
    if (!number("DiskReserveMB", 0, 100000000, 100, n)) return result;
    c.diskReserveBytes = n * 1024 * 1024;
    if (!number("TrashDays", 0, 36500, 30, n)) return result;
    c.trashDays = static_cast<int>(n);
    c.peerFeatures = text("PeerFeatures").empty() || CXmlFile::IsTrueText(text("PeerFeatures"));
    c.relayAddress = text("RelayAddress");
    if (!number("RelayPort", 0, 65535, 0, n)) return result;
    c.relayPort = static_cast<std::uint16_t>(n);
    if (!number("RelayConnections", 1, 64, 2, n)) return result;
    c.relayConnections = static_cast<int>(n);
    if (!c.relayAddress.empty() && c.relayPort == 0) {
        result.error = "RelayAddress needs a RelayPort";
        return result;
    }
    c.updateCommand = ReadList(xml, {kRoot, "Server", "UpdateCommand"}, "Arg");
    for (int i = 1;; ++i) {
        const CXmlFile::Path projectPath = {kRoot, "Project" + std::to_string(i)};
        const std::string name = xml.GetValue(projectPath, "Name");
        if (name.empty()) break;
        ProjectConfig p;
        p.name = name;
        for (int k = 1;; ++k) {
            CXmlFile::Path userPath = projectPath;
            userPath.push_back("User" + std::to_string(k));
            const std::string userName = xml.GetValue(userPath, "Name");
            if (userName.empty()) break;
            p.users.push_back({userName, xml.GetValue(userPath, "Password"),
                               ReadList(xml, userPath, "NoWrite")});
        }
        c.projects.push_back(std::move(p));
    }
    result.error = CheckServerConfig(c);
    if (result.error.empty()) result.config = std::move(c);
    return result;
}

bool SaveServerConfig(const ServerConfig& c, const std::string& path, const SiteSettings& site) {
    // A random suffix keeps two writers from sharing one temporary file.
    std::uint8_t r[4];
    platform::FillRandom(r, sizeof r);
    const std::string temp = path + ".tmp" + std::to_string(r[0] | r[1] << 8 | r[2] << 16);
    bool ok = true;
    {
        CXmlFile xml;
        // The file holds the global key and the password hashes: only its owner reads it. An
        // administrator may have opened it to a group; that choice survives a rewrite.
        const unsigned mode = platform::PermissionsOf(path).value_or(0600) & 0770;
        ok = xml.CreateNew(temp, kRoot) && platform::SetPermissions(temp, mode | 0600) && xml.AddElement(kServer);
        auto set = [&](const std::string& name, const std::string& value) {
            ok = ok && xml.SetValue(kServer, name, value);
        };
        set("ListenAddress", c.listenAddress);
        set("Port", std::to_string(c.port));
        set("GlobalKey", EncryptText(c.globalKey, site));
        set("RemotePassword", c.remotePasswordHash);
        if (!c.initialRemotePassword.empty())
            set("InitialRemotePassword", EncryptText(c.initialRemotePassword, site));
        if (!c.relaySecret.empty()) set("RelaySecret", EncryptText(c.relaySecret, site));
        set("DiscoveryKey", c.discoveryKeyHex);
        set("MachineIdentifier", c.machineIdentifier);
        set("Version", std::to_string(c.versionMajor) + "." + std::to_string(c.versionMinor));
        set("SetUp", c.setUp ? "true" : "false");
        if (!c.adminEmail.empty()) set("AdminEmail", c.adminEmail);
        set("MaxClients", std::to_string(c.maxClients));
        set("DataFolder", c.dataFolder);
        set("ServerClass", std::to_string(c.serverClass));
        if (!c.externalAddress.empty()) set("ExternalAddress", c.externalAddress);
        set("IdleTimeoutSeconds", std::to_string(c.idleTimeoutSeconds));
        set("FrameTimeoutSeconds", std::to_string(c.frameTimeoutSeconds));
        set("LoginDeadlineSeconds", std::to_string(c.loginDeadlineSeconds));
        set("RescanLoginWaitMs", std::to_string(c.rescanLoginWaitMs));
        set("ConnectionsPerAddress", std::to_string(c.connectionsPerAddress));
        set("DiskReserveMB", std::to_string(c.diskReserveBytes / (1024 * 1024)));
        set("TrashDays", std::to_string(c.trashDays));
        if (!c.peerFeatures) set("PeerFeatures", "false");
        if (!c.relayAddress.empty()) {
            set("RelayAddress", c.relayAddress);
            set("RelayPort", std::to_string(c.relayPort));
            set("RelayConnections", std::to_string(c.relayConnections));
        }
        if (!c.updateCommand.empty()) {
            const CXmlFile::Path cmd = {kRoot, "Server", "UpdateCommand"};
            ok = ok && xml.AddElement(cmd);
            for (std::size_t i = 0; i < c.updateCommand.size(); ++i)
                ok = ok && xml.SetValue(cmd, "Arg" + std::to_string(i + 1), c.updateCommand[i]);
        }
        for (std::size_t i = 0; i < c.projects.size(); ++i) {
            const CXmlFile::Path pp = {kRoot, "Project" + std::to_string(i + 1)};
            ok = ok && xml.AddElement(pp) && xml.SetValue(pp, "Name", c.projects[i].name);
            const auto& users = c.projects[i].users;
            for (std::size_t k = 0; k < users.size(); ++k) {
                const CXmlFile::Path up = {kRoot, pp[1], "User" + std::to_string(k + 1)};
                ok = ok && xml.AddElement(up) && xml.SetValue(up, "Name", users[k].name) &&
                     xml.SetValue(up, "Password", users[k].passwordHash);
                for (std::size_t w = 0; w < users[k].noWrite.size(); ++w)
                    ok = ok && xml.SetValue(up, "NoWrite" + std::to_string(w + 1), users[k].noWrite[w]);
            }
        }
        ok = ok && xml.Save();
    }
    if (ok) {
        platform::File f;
        ok = f.Open(temp, platform::FileMode::ReadWrite) && f.Sync();
    }
    ok = ok && platform::RenameReplace(temp, path);
    if (!ok) (void)platform::RemoveFile(temp);
    return ok;
}

}  // namespace quillet::storage
