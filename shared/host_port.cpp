#include "shared/host_port.h"

#include "shared/port_text.h"

namespace quillet {
namespace {

bool UsableHost(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '[' || c == ']') return false;
    }
    return true;
}

std::optional<HostPort> Make(std::string_view host, std::optional<std::uint16_t> port) {
    if (!port || !UsableHost(host)) return std::nullopt;
    return HostPort{std::string(host), *port};
}

}  // namespace

std::optional<HostPort> ParseHostPort(std::string_view text, std::uint16_t defaultPort) {
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view host = text.substr(1, close - 1);
        // Brackets are for IPv6 addresses only, which always hold a colon.
        if (host.find(':') == std::string_view::npos) return std::nullopt;
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty()) return Make(host, defaultPort);
        if (rest.front() != ':') return std::nullopt;
        return Make(host, ParsePortText(rest.substr(1)));
    }
    const std::size_t colon = text.find(':');
    // No colon, or several: the whole text is the host (an IPv6 address cannot carry a port
    // without its brackets).
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return Make(text, defaultPort);
    return Make(text.substr(0, colon), ParsePortText(text.substr(colon + 1)));
}

}  // namespace quillet
