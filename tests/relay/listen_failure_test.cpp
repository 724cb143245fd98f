// "cannot listen" names a cause the administrator can act on, for every service alike.

#include "platform/socket.h"
#include "services/common/listen_failure.h"

#include <gtest/gtest.h>

namespace quillet::service {
namespace {

TEST(ListenFailureTest, TheCauseIsNamed) {
    platform::TcpListener taken;
    ASSERT_TRUE(taken.Listen("127.0.0.1", 0));
    const struct {
        const char* address;
        std::uint16_t port;
        platform::TcpListener::Failure failure;
        const char* cause;
    } cases[] = {
        {"127.0.0.1", taken.Port(), platform::TcpListener::Failure::InUse, "the port is in use"},
        // A documentation address: never one of this machine's.
        {"192.0.2.1", 0, platform::TcpListener::Failure::AddressNotHere, "the address is not one of this machine's"},
        {"server.example", 0, platform::TcpListener::Failure::NotAnAddress, "'server.example' is not an IPv4 address"},
    };
    for (const auto& c : cases) {
        platform::TcpListener listener;
        EXPECT_FALSE(listener.Listen(c.address, c.port)) << c.address;
        EXPECT_EQ(listener.LastFailure(), c.failure) << c.address;
        const std::string text = CannotListenText(c.address, c.port, listener);
        EXPECT_EQ(text.rfind(std::string("cannot listen on ") + c.address + ":" + std::to_string(c.port) + ": ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace quillet::service
