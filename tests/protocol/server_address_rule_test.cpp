#include "protocol/relay_route.h"
#include "protocol/server_address_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet::protocol {
namespace {

struct AddressCase {
    const char* configured;
    std::optional<std::string> label;
};

TEST(ServerAddressRuleTest, OnlyNamesUnderTheVendorDomainAreLookedUp) {
    const std::string suffix = DomainSuffix("quillet.example");
    ASSERT_EQ(suffix, ".quillet.example");
    const AddressCase cases[] = {
        {"home.quillet.example", "home"},
        {"a.b.quillet.example", "a.b"},
        {"192.168.1.20", std::nullopt},
        {"server.other.example", std::nullopt},
        {".quillet.example", std::nullopt},           // the domain at the very start
        {"mpool3.quillet.example", std::nullopt},     // "mpool" anywhere
        {"home.quillet.example.mpool", std::nullopt},
        {"quillet.example", std::nullopt},            // no dot before the domain
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DynamicHostLabel(c.configured, suffix), c.label) << c.configured;
}

TEST(ServerAddressRuleTest, DomainWithItsDotIsTakenAsItIs) {
    EXPECT_EQ(DomainSuffix(".quillet.example"), ".quillet.example");
}

TEST(RelayPortTest, PortIsTheLeadingDecimalValue) {
    const struct {
        const char* text;
        std::uint16_t port;
    } cases[] = {{"50100", 50100}, {"", 0}, {"abc", 0}, {"443x", 443}, {"65536", 0}, {"65535", 65535}, {"0", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseRelayPort(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace quillet::protocol
