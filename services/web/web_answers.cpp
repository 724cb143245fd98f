#include "services/web/web_answers.h"

#include "shared/identifier_case.h"

namespace quillet::web {
namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string BodyPage(const std::string& answer) {
    return "<html>\r\n<head><title>Quillet</title></head>\r\n<body>\r\n</br>" + answer + "\t\r\n</body>\r\n</html>\r\n";
}

std::string DiscoveryList(const WebConfig& config, const std::string& maskHex) {
    const std::string& key = config.discoveryKeyHex;
    if (key.size() != 32 || maskHex.size() != 32) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string masked;
    for (std::size_t i = 0; i < 32; i += 2) {
        const int k1 = Nibble(key[i]), k2 = Nibble(key[i + 1]), m1 = Nibble(maskHex[i]), m2 = Nibble(maskHex[i + 1]);
        if (k1 < 0 || k2 < 0 || m1 < 0 || m2 < 0) return {};
        const int b = ((k1 << 4) | k2) ^ ((m1 << 4) | m2);
        masked.push_back(kHex[b >> 4]);
        masked.push_back(kHex[b & 15]);
    }
    std::string list = std::to_string(config.discovered.size()) + "</br>" + masked + "</br>";
    for (const auto& d : config.discovered) list += d.address + "</br>" + d.port + "</br>";
    return list;
}

std::optional<RelayEntry> RelayFor(const WebConfig& config, const std::string& identifier) {
    for (const auto& r : config.relays)
        if (SameIdentifier(r.identifier, identifier)) return r;
    if (!config.defaultRelay.address.empty()) return config.defaultRelay;
    return std::nullopt;
}

std::optional<std::string> HostAddress(const WebConfig& config, const std::string& label) {
    for (const auto& h : config.hosts)
        if (h.label == label) return h.address;
    return std::nullopt;
}

std::string EmailFor(const WebConfig& config, const std::string& identifier) {
    for (const auto& e : config.emails)
        if (SameIdentifier(e.identifier, identifier) && !e.address.empty()) return e.address;
    return "Error";
}

}  // namespace quillet::web
