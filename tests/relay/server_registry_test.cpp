// The relay's waiting server connections, found by identifier in any case: a server set up by an
// older init registers in lower case, its clients introduce themselves in upper case.

#include "services/relay/server_registry.h"
#include "tests/relay/socket_pair.h"

#include <gtest/gtest.h>

namespace quillet::relay {
namespace {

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
        ServerRegistry registry(4, 16);
        // A server's connection to the relay; the relay keeps the accepted end.
        test::SocketPair server = test::Connect(listener);
        ASSERT_TRUE(registry.Add(c.registered, std::move(server.far)));
        EXPECT_EQ(registry.Waiting(c.asked), c.found ? 1u : 0u);
        EXPECT_EQ(registry.Take(c.asked).has_value(), c.found);
    }
}

}  // namespace
}  // namespace quillet::relay
