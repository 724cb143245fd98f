// The relay's waiting server connections, found by identifier in any case: a server set up by an
// older init registers in lower case, its clients introduce themselves in upper case.

#include "services/relay/server_registry.h"

#include <gtest/gtest.h>

namespace quillet::relay {
namespace {

// The relay's end of a connection that a server opened to it; the server's end stays open in far.
struct Waiting {
    platform::TcpSocket far;
    platform::TcpSocket near;
};

Waiting Open(platform::TcpListener& listener) {
    Waiting w;
    EXPECT_TRUE(w.far.Create());
    EXPECT_TRUE(w.far.StartConnect("127.0.0.1", listener.Port()));
    auto accepted = listener.Accept(2000);
    EXPECT_TRUE(accepted);
    if (accepted) w.near = std::move(*accepted);
    EXPECT_TRUE(w.far.WaitConnected(2000));
    return w;
}

TEST(ServerRegistryTest, AConnectionIsFoundByItsIdentifierInAnyCase) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    const struct {
        const char* registered;
        const char* asked;
        bool found;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF", true},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789ABCDEF", true},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ServerRegistry registry(4);
        Waiting w = Open(listener);
        registry.Add(c.registered, std::move(w.near));
        EXPECT_EQ(registry.Waiting(c.asked), c.found ? 1u : 0u);
        EXPECT_EQ(registry.Take(c.asked).has_value(), c.found);
    }
}

}  // namespace
}  // namespace quillet::relay
