#include "protocol/connect_to_server.h"
#include "protocol/notice_sink.h"
#include "tests/protocol/protocol_fixture.h"

#include "platform/socket.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

class SourceAddressTest : public test::ProtocolFixture {
protected:
    // The address the listener sees a connection of this client come from.
    std::string SeenFrom() {
        platform::TcpListener listener;
        EXPECT_TRUE(listener.Listen("127.0.0.1", 0));
        shared.serverPort.store(listener.Port());
        auto c = std::make_unique<ServerConnection>(ProtocolContext{shared, timing, messages, site}, &sink);
        EXPECT_TRUE(c->ReplaceSocket());
        EXPECT_TRUE(ConnectToServer(*c, *c->session.socket, ProjectLink{}, SessionRole::Main));
        std::optional<platform::TcpSocket> accepted = listener.Accept(2000);
        return accepted ? accepted->PeerAddress() : "<nothing accepted>";
    }
};

TEST_F(SourceAddressTest, AConnectionLeavesFromTheSourceAddressWhenOneIsSet) {
    EXPECT_EQ(SeenFrom(), "127.0.0.1");
    shared.SetSourceAddress("127.0.0.23");
    EXPECT_EQ(SeenFrom(), "127.0.0.23");
    shared.SetSourceAddress("127.0.0.24");
    EXPECT_EQ(SeenFrom(), "127.0.0.24");
}

}  // namespace
}  // namespace quillet::protocol
