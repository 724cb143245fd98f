// The announcement of features against the real server: a plain client and a server with the
// features switched off see the plain reply byte for byte.
#include "server_fixture.h"

#include "protocol/peer_features.h"

namespace quillet::storage::test {
namespace {

using protocol::test::Bytes;

class StoragePeerFeaturesTest : public ServerFixture {};

TEST_F(StoragePeerFeaturesTest, OnlyAnAnnouncingClientOfAnAnsweringServerGetsAnAnswer) {
    struct Case {
        const char* name;
        std::uint32_t clientAnnounces;
        bool serverAnswers;
        bool answered;
    } cases[] = {
        {"plain client, answering server", 0, true, false},
        {"announcing client, server switched off", protocol::feature::kAllKnown, false, false},
        {"both", protocol::feature::kAllKnown, true, true},
    };
    const std::string address = "203.0.113.7";
    for (const Case& k : cases) {
        ServerConfig config = BaseConfig();
        config.externalAddress = address;
        config.peerFeatures = k.serverAnswers;
        StartServer(config);
        auto c = Client();
        c->announceFeatures = k.clientAnnounces;
        ASSERT_TRUE(Open(*c, "anna", "secret")) << k.name;
        EXPECT_EQ(shared.ExternalAddress(), address) << k.name;
        EXPECT_EQ(c->peerAnswer.has_value(), k.answered) << k.name;
        // The external-address reply is the last one of the open.
        const Bytes reply(c->receive.begin(), c->receive.begin() + 5 + c->receive[3]);
        if (!k.answered) {
            EXPECT_EQ(reply, protocol::test::ReplyFrame(0x64, Bytes(address.begin(), address.end()))) << k.name;
        }
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        StopServer();
    }
}

}  // namespace
}  // namespace quillet::storage::test
