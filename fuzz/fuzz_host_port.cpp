// ParseHostPort over arbitrary text: what it accepts has a usable host and a port from 1 to 65535
// (or the default), and written back in its own form it reads the same again.
#include "shared/host_port.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillet::ParseHostPort;
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr std::uint16_t kDefault = 50000;
    const auto parsed = ParseHostPort(text, kDefault);
    if (!parsed) return 0;
    if (parsed->host.empty() || parsed->host.size() > text.size() || parsed->port == 0) __builtin_trap();
    for (const char c : parsed->host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '[' || c == ']') __builtin_trap();
    const bool ipv6 = parsed->host.find(':') != std::string::npos;
    const std::string again =
        (ipv6 ? "[" + parsed->host + "]" : parsed->host) + ":" + std::to_string(parsed->port);
    const auto reread = ParseHostPort(again, kDefault);
    if (!reread || reread->host != parsed->host || reread->port != parsed->port) __builtin_trap();
    return 0;
}
