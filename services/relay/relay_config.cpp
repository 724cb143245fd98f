#include "services/relay/relay_config.h"

#include "shared/config_values.h"
#include "shared/identifier_case.h"
#include "shared/xml_file.h"

namespace quillet::relay {
namespace {

constexpr const char* kRoot = "QuilletRelay";
constexpr int kMaxStaticServers = 1000;

}  // namespace

const StaticServer* RelayConfig::FindServer(const std::string& identifier) const {
    for (const auto& s : servers)
        if (SameIdentifier(s.identifier, identifier)) return &s;
    return nullptr;
}

RelayConfigLoad LoadRelayConfig(const std::string& path, const std::string& stateFolder) {
    RelayConfigLoad load;
    CXmlFile xml;
    if (!xml.Load(path) || xml.FindElement({kRoot}) == nullptr) {
        load.error = "not a readable QuilletRelay XML file";
        return load;
    }
    RelayConfig c;
    if (std::string a = xml.GetValue({kRoot}, "ListenAddress"); !a.empty()) c.listenAddress = a;
    ConfigValues values(xml, {kRoot});
    long long port = c.port;
    // The idle time-out becomes milliseconds in an int: a day at most.
    if (!values.Number("ListenPort", 0, 65535, port) || !values.Number("MaxSessions", 1, 100000, c.maxSessions) ||
        !values.Number("ConnectionsPerAddress", 1, 100000, c.connectionsPerAddress) ||
        !values.Number("IdleTimeoutSeconds", 1, 86400, c.idleTimeoutSeconds) ||
        !values.Number("SparesPerServer", 1, 1000, c.sparesPerServer) ||
        !values.Number("MaxRegistrations", 1, 100000, c.maxRegistrations)) {
        load.error = values.Error();
        return load;
    }
    c.port = static_cast<std::uint16_t>(port);
    c.pinsFile = xml.GetValue({kRoot}, "PinsFile");
    if (c.pinsFile.empty()) {
        // A service's configuration folder (/etc/quillet) is read-only to it; its state folder is not.
        const std::size_t slash = path.rfind('/');
        const std::string folder = !stateFolder.empty()     ? stateFolder
                                   : slash == std::string::npos ? std::string(".")
                                                              : path.substr(0, slash);
        c.pinsFile = folder + "/QuilletRelay.pins";
    }
    for (int i = 1; i <= kMaxStaticServers; ++i) {
        const CXmlFile::Path p = {kRoot, "Server" + std::to_string(i)};
        if (xml.FindElement(p) == nullptr) break;
        StaticServer s{xml.GetValue(p, "Identifier"), xml.GetValue(p, "Address"), 0};
        if (s.identifier.empty() || s.address.empty() || xml.GetValue(p, "Port").empty()) {
            load.error = p[1] + " needs Identifier, Address and Port";
            return load;
        }
        ConfigValues server(xml, p);
        long long serverPort = 0;
        if (!server.Number("Port", 1, 65535, serverPort)) {
            load.error = p[1] + ": " + server.Error();
            return load;
        }
        s.port = static_cast<std::uint16_t>(serverPort);
        c.servers.push_back(std::move(s));
    }
    load.config = std::move(c);
    return load;
}

}  // namespace quillet::relay
