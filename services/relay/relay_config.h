#pragma once
// QuilletRelay.xml: where the relay listens, its limits, and the servers it reaches directly
// (identifier -> address and port) beside those that register themselves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::relay {

struct StaticServer {
    std::string identifier;
    std::string address;
    std::uint16_t port = 0;
};

struct RelayConfig {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 50100;
    int maxSessions = 256;
    int connectionsPerAddress = 8;       // connections of one address that have not introduced themselves
    int idleTimeoutSeconds = 900;        // a relayed session without a byte either way ends
    int introductionTimeoutSeconds = 10; // for the identifier frame
    int sparesPerServer = 8;             // waiting registered connections kept per identifier
    int maxRegistrations = 1024;         // waiting registered connections in all
    std::string pinsFile;                // the pinned registration secrets; "" keeps them in memory
    std::vector<StaticServer> servers;

    [[nodiscard]] const StaticServer* FindServer(const std::string& identifier) const;
};

struct RelayConfigLoad {
    std::optional<RelayConfig> config;
    std::string error;  // why the file was refused
};

// Root "QuilletRelay": ListenAddress, ListenPort, MaxSessions, ConnectionsPerAddress,
// IdleTimeoutSeconds, SparesPerServer, MaxRegistrations, PinsFile, and Server1, Server2 ... each
// with Identifier, Address and Port. Without PinsFile the pins are QuilletRelay.pins in
// stateFolder (the service's own writable folder, as systemd names it in $STATE_DIRECTORY), or
// beside the file when there is none.
[[nodiscard]] RelayConfigLoad LoadRelayConfig(const std::string& path, const std::string& stateFolder = {});

}  // namespace quillet::relay
