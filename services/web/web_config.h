#pragma once
// QuilletWeb.xml: where the web service listens, its certificate, its data folder and limits, and
// the answers it gives: host addresses for the dynamic lookup, relays by identifier, the published
// version, administrator e-mail addresses and the discovery list.

#include "shared/version.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::web {

struct HostEntry {
    std::string label, address;
};
struct RelayEntry {
    std::string identifier, address, port;  // port as text: an empty one is answered empty
};
struct EmailEntry {
    std::string identifier, address;
};
struct DiscoveredServer {
    std::string address, port;
};

struct WebConfig {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 443;  // 0 picks a free one
    std::string certificate, privateKey;  // PEM files
    std::string dataFolder;               // exchange files lie in DATA/exchange
    std::int64_t maxUploadBytes = 4LL * 1024 * 1024 * 1024;
    int exchangeMaxAgeMinutes = 24 * 60;
    int exchangeMaxPackages = 256;                    // waiting packages per identifier ...
    std::int64_t exchangeMaxBytes = 16LL * 1024 * 1024 * 1024;  // ... and their bytes
    // Waiting packages of all identifiers together: identifiers cost nothing to invent.
    int exchangeTotalMaxPackages = 4096;
    std::int64_t exchangeTotalMaxBytes = 64LL * 1024 * 1024 * 1024;
    int timeoutSeconds = 5;    // reading a request (the TLS handshake included) or writing an answer
    int workerThreads = 32;    // connections served at once
    // Open connections of one source address; beyond them a connection is closed at once. Below
    // the worker count, so that one address cannot hold every worker.
    int connectionsPerAddress = 8;
    std::string appVersion = kProgramVersion;
    RelayEntry defaultRelay;  // for identifiers without an entry of their own; empty: none
    std::vector<HostEntry> hosts;
    std::vector<RelayEntry> relays;
    std::vector<EmailEntry> emails;
    std::string discoveryKeyHex;  // 32 hex digits, plain; masked when listed
    std::vector<DiscoveredServer> discovered;
};

struct WebConfigLoad {
    std::optional<WebConfig> config;
    std::string error;
};

// Root "QuilletWeb": ListenAddress, Port, Certificate, PrivateKey, DataFolder (default: the
// file's folder), MaxUploadMB, ExchangeMaxAgeMinutes, ExchangeMaxPackages, ExchangeMaxMB (per
// identifier), ExchangeTotalMaxPackages, ExchangeTotalMaxMB (all identifiers), TimeoutSeconds, WorkerThreads, ConnectionsPerAddress, AppVersion, RelayAddress and RelayPort (the
// default relay), DiscoveryKey; numbered Host1.. (Label, Address), Relay1.. (Identifier, Address,
// Port), Email1.. (Identifier, Address), Discovered1.. (Address, Port).
[[nodiscard]] WebConfigLoad LoadWebConfig(const std::string& path);

}  // namespace quillet::web
