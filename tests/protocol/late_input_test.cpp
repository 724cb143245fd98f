#include "protocol/late_input.h"

#include "protocol/server_connection.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

using test::Bytes;
using test::PeerLink;
using test::ScriptedPeer;

class LateInputTest : public test::ProtocolFixture {
protected:
    LateInputTest() { timing.lateInputDrainMs = 1000; }

    Bytes Receive(ServerConnection& c, std::size_t count) {
        Bytes out(count);
        out.resize(c.session.socket->ReceiveTimed(out.data(), count, 3000));
        return out;
    }
    bool Signal(ServerConnection& c) {
        const std::uint8_t b = 'S';
        return c.session.socket->SendAll(&b, 1);
    }
};

TEST_F(LateInputTest, AfterWholeRepliesTheDrainDoesNotWaitAndTakesNothingThatComesLater) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        PeerLink::Pause(200);
        link.Write(Bytes{'n', 'e', 'x', 't'});
    });
    auto c = Connected(peer);
    DrainLateInput(*c);
    // With the full wait the drain would have swallowed these bytes.
    EXPECT_EQ(Receive(*c, 4), (Bytes{'n', 'e', 'x', 't'}));
}

TEST_F(LateInputTest, AfterAShortReceiveTheDrainWaitsForTheLateReply) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        PeerLink::Pause(200);
        link.Write(Bytes{'l', 'a', 't', 'e'});  // the answer to a request that timed out
        (void)link.Read(1);
        link.Write(Bytes{'n', 'e', 'x', 't'});
    });
    auto c = Connected(peer);
    std::uint8_t reply[7];
    ASSERT_EQ(c->session.socket->ReceiveTimed(reply, sizeof reply, 50), 0u);  // the request timed out
    DrainLateInput(*c);
    ASSERT_TRUE(Signal(*c));
    EXPECT_EQ(Receive(*c, 4), (Bytes{'n', 'e', 'x', 't'}));
    // The late reply is gone; the next drain is quick again.
    EXPECT_EQ(c->transfer.shortReceivesAtLastDrain, c->session.socket->ShortReceives());
}

}  // namespace
}  // namespace quillet::protocol
