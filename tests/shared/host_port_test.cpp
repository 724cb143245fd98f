// ParseHostPort: the one rule for ADDR[:PORT] arguments.

#include "shared/host_port.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(HostPortTest, ReadsHostAndPortOrRefuses) {
    constexpr std::uint16_t kDefault = 50000;
    const struct {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"192.168.1.20", true, "192.168.1.20", kDefault},
        {"192.168.1.20:50001", true, "192.168.1.20", 50001},
        {"raspi.local:1", true, "raspi.local", 1},
        {"raspi.local:65535", true, "raspi.local", 65535},
        {"[::1]", true, "::1", kDefault},
        {"[fe80::1]:443", true, "fe80::1", 443},
        {"::1", true, "::1", kDefault},  // several colons, no brackets: an address without a port
        {"2001:db8::7", true, "2001:db8::7", kDefault},
        // The port: digits only, 1 to 65535, nothing after it.
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {"host:50000x", false, "", 0},
        {"host:+80", false, "", 0},
        {"host: 80", false, "", 0},
        {"host:99999999999999999999", false, "", 0},
        {"[::1]:", false, "", 0},
        {"[::1]:0", false, "", 0},
        {"[::1]x", false, "", 0},
        {"[::1]50000", false, "", 0},
        {"[::1]:80]", false, "", 0},
        // The host: never empty, no blank or control character, brackets only round IPv6.
        {"", false, "", 0},
        {":50000", false, "", 0},
        {"[]", false, "", 0},
        {"[]:80", false, "", 0},
        {"[host]:80", false, "", 0},
        {"[::1", false, "", 0},
        {"host]:80", false, "", 0},
        {"my host:80", false, "", 0},
        {" host", false, "", 0},
        {"host\t", false, "", 0},
        {"ho\nst:80", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HostPort> parsed = ParseHostPort(c.text, kDefault);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
}

}  // namespace
}  // namespace quillet
