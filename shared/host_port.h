#pragma once
// ADDR or ADDR:PORT as an administrator types it (a command-line argument): a host name, a
// dotted IPv4 address, or an IPv6 address, in brackets when a port follows ("[::1]:50000"); a
// text with more than one colon and no brackets is an IPv6 address without a port. The port keeps
// ParsePortText's rule (digits only, 1 to 65535); without one the caller's default applies. The
// host is never empty and holds no blank, control character or bracket; nothing may follow the
// port.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct HostPort {
    std::string host;  // without the brackets of an IPv6 address
    std::uint16_t port = 0;
};

[[nodiscard]] std::optional<HostPort> ParseHostPort(std::string_view text, std::uint16_t defaultPort);

}  // namespace quillet
