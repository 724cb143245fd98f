#pragma once
// The storage server's configuration, QuilletServer.xml: what it listens on, its secrets, its
// limits and its projects with their users. Secrets stand in the file only in their stored
// forms: the global key and the not yet handed over first remote password as stored encrypted
// text, passwords as HashPassword results. In memory the global key is plain.

#include "shared/name_rule.h"
#include "shared/version.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
struct SiteSettings;
}

namespace quillet::storage {

struct UserRecord {
    std::string name;
    std::string passwordHash;            // HashPassword form
    std::vector<std::string> noWrite;    // folders (and everything below) this user may not write;
                                         // "RootFolder" makes the whole project read-only
};

struct ProjectConfig {
    std::string name;  // also the folder DATA/projects/NAME
    std::vector<UserRecord> users;
    [[nodiscard]] const UserRecord* FindUser(const std::string& userName) const;
    [[nodiscard]] UserRecord* FindUser(const std::string& userName);
};

// An office's PCs.
inline constexpr int kDefaultMaxClients = 50;
inline constexpr int kDefaultRescanLoginWaitMs = 3000;
// The longest rescanLoginWaitMs: the login's answer must still reach the client in time.
inline constexpr int kMostRescanLoginWaitMs = 4000;

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 50000;
    std::string globalKey;                 // plain in memory
    std::string remotePasswordHash;        // HashPassword form
    std::string initialRemotePassword;     // plain in memory; "" once the server is set up
    std::string discoveryKeyHex;           // 32 hex digits; the setup unmasks the global key with it
    std::string machineIdentifier;         // 32 characters
    std::uint8_t versionMajor = kProgramVersionMajor, versionMinor = kProgramVersionMinor;
    bool setUp = false;
    std::string adminEmail;
    int maxClients = kDefaultMaxClients;  // client PCs logged in at once (their streams count once)
    std::string dataFolder;
    std::uint8_t serverClass = 1;          // the class byte of the login answer
    std::string externalAddress;           // the text of "GetExternalIP"
    int idleTimeoutSeconds = 300;
    int frameTimeoutSeconds = 30;          // for the rest of a frame once it has begun
    int loginDeadlineSeconds = 30;         // from connecting to logging in; keep-alive does not extend it
    // A login that finds its project being rescanned waits this long for the end before it is
    // told to come back; within the client's 5 s for the login answer.
    int rescanLoginWaitMs = kDefaultRescanLoginWaitMs;
    int connectionsPerAddress = 8;         // connections of one address that have not logged in
    std::int64_t diskReserveBytes = 100LL * 1024 * 1024;
    int trashDays = 30;
    bool peerFeatures = true;              // answer the features a client announces (PeerFeatures)
    std::string relayAddress;              // a relay to register with; "" for none
    std::uint16_t relayPort = 0;
    int relayConnections = 2;              // registered connections kept waiting at the relay
    std::string relaySecret;               // plain in memory; proves to the relay that we own our identifier
    std::vector<std::string> updateCommand;  // argument vector of "StartServerUpdate"; empty: none
    std::vector<ProjectConfig> projects;

    [[nodiscard]] const ProjectConfig* FindProject(const std::string& name) const;
    [[nodiscard]] ProjectConfig* FindProject(const std::string& name);
};

struct ConfigLoad {
    std::optional<ServerConfig> config;
    std::string error;  // why the file was refused, naming the element
};

// Reads and checks a configuration file; never throws. The data folder defaults to the folder
// of the file.
[[nodiscard]] ConfigLoad LoadServerConfig(const std::string& path, const SiteSettings& site);
// Checks the values of a configuration; "" when it can be used.
[[nodiscard]] std::string CheckServerConfig(const ServerConfig& config);
// Writes the configuration to a temporary file beside path, syncs it and renames it into place.
[[nodiscard]] bool SaveServerConfig(const ServerConfig& config, const std::string& path,
                                    const SiteSettings& site);

// A project or user name that can be a folder name and a login text.
using quillet::IsValidName;

}  // namespace quillet::storage
