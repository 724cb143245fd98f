#include "services/relay/relay_config.h"

#include "shared/identifier_case.h"
#include "shared/xml_file.h"

namespace quillet::relay {
namespace {

constexpr const char* kRoot = "QuilletRelay";
constexpr int kMaxStaticServers = 1000;

std::optional<std::uint16_t> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

}  // namespace

const StaticServer* RelayConfig::FindServer(const std::string& identifier) const {
    for (const auto& s : servers)
        if (SameIdentifier(s.identifier, identifier)) return &s;
    return nullptr;
}

RelayConfigLoad LoadRelayConfig(const std::string& path) {
    RelayConfigLoad load;
    CXmlFile xml;
    if (!xml.Load(path) || xml.FindElement({kRoot}) == nullptr) {
        load.error = "not a readable QuilletRelay XML file";
        return load;
    }
    RelayConfig c;
    if (std::string a = xml.GetValue({kRoot}, "ListenAddress"); !a.empty()) c.listenAddress = a;
    if (std::string p = xml.GetValue({kRoot}, "ListenPort"); !p.empty()) {
        auto port = ParsePort(p);
        if (!port) {
            load.error = "ListenPort is not a port number";
            return load;
        }
        c.port = *port;
    }
    c.maxSessions = xml.GetInt({kRoot}, "MaxSessions", c.maxSessions);
    c.idleTimeoutSeconds = xml.GetInt({kRoot}, "IdleTimeoutSeconds", c.idleTimeoutSeconds);
    c.sparesPerServer = xml.GetInt({kRoot}, "SparesPerServer", c.sparesPerServer);
    c.maxRegistrations = xml.GetInt({kRoot}, "MaxRegistrations", c.maxRegistrations);
    if (c.maxSessions < 1 || c.idleTimeoutSeconds < 1 || c.sparesPerServer < 1 || c.maxRegistrations < 1) {
        load.error = "MaxSessions, IdleTimeoutSeconds, SparesPerServer and MaxRegistrations must be positive";
        return load;
    }
    c.pinsFile = xml.GetValue({kRoot}, "PinsFile");
    if (c.pinsFile.empty()) {
        const std::size_t slash = path.rfind('/');
        c.pinsFile = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/QuilletRelay.pins";
    }
    for (int i = 1; i <= kMaxStaticServers; ++i) {
        const CXmlFile::Path p = {kRoot, "Server" + std::to_string(i)};
        if (xml.FindElement(p) == nullptr) break;
        StaticServer s{xml.GetValue(p, "Identifier"), xml.GetValue(p, "Address"), 0};
        auto port = ParsePort(xml.GetValue(p, "Port"));
        if (s.identifier.empty() || s.address.empty() || !port || *port == 0) {
            load.error = p[1] + " needs Identifier, Address and Port";
            return load;
        }
        s.port = *port;
        c.servers.push_back(std::move(s));
    }
    load.config = std::move(c);
    return load;
}

}  // namespace quillet::relay
