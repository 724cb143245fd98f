// The announcement of features against the real server: a plain client and a server with the
// features switched off see the plain reply byte for byte; a client of ours from before the tag
// gets the untagged answer it knows.
#include "server_fixture.h"

#include "protocol/generation_file.h"
#include "protocol/peer_features.h"

namespace quillet::storage::test {
namespace {

using protocol::test::Bytes;
namespace feature = protocol::feature;

constexpr std::uint32_t kBeforeTheTag = feature::kAllKnown & ~feature::kAuthenticatedAnswer;
constexpr const char* kRefusedWarning = "feature answer failed its check";

class StoragePeerFeaturesTest : public ServerFixture {
protected:
    std::size_t RefusedWarnings() {
        std::size_t n = 0;
        for (const auto& line : sink.Logs()) n += line.find(kRefusedWarning) != std::string::npos;
        return n;
    }
};

TEST_F(StoragePeerFeaturesTest, OnlyAnAnnouncingClientOfAnAnsweringServerGetsAnAnswer) {
    enum class Reply { Plain, Untagged, Tagged };
    struct Case {
        const char* name;
        std::uint32_t clientAnnounces;
        bool serverAnswers;
        Reply reply;
    } cases[] = {
        {"plain client, answering server", 0, true, Reply::Plain},
        {"announcing client, server switched off", feature::kAllKnown, false, Reply::Plain},
        {"client from before the tag", kBeforeTheTag, true, Reply::Untagged},
        {"both", feature::kAllKnown, true, Reply::Tagged},
    };
    const std::string address = "203.0.113.7";
    for (const Case& k : cases) {
        ServerConfig config = BaseConfig();
        config.externalAddress = address;
        config.peerFeatures = k.serverAnswers;
        StartServer(config);
        const std::size_t warningsBefore = RefusedWarnings();
        auto c = Client();
        c->session.announceFeatures = k.clientAnnounces;
        ASSERT_TRUE(Open(*c, "anna", "secret")) << k.name;
        EXPECT_EQ(shared.ExternalAddress(), address) << k.name;
        const auto generation = protocol::ReadGenerationFile(data / "generation");
        ASSERT_EQ(generation.read, protocol::GenerationRead::Read) << k.name;
        // The external-address reply is the last one of the open.
        const Bytes reply(c->session.receive.begin(), c->session.receive.begin() + 5 + c->session.receive[3]);
        switch (k.reply) {
        case Reply::Plain:
            EXPECT_FALSE(c->session.peerAnswer) << k.name;
            EXPECT_EQ(reply, protocol::test::ReplyFrame(0x64, Bytes(address.begin(), address.end()))) << k.name;
            break;
        case Reply::Untagged: {
            // Byte for byte what that client reads; this client takes no untagged answer.
            const protocol::FeatureAnswer old{kBeforeTheTag, generation.generation};
            const Bytes expected = protocol::WriteExternalIpData(address, old, protocol::SessionKeyBytes{}, kBeforeTheTag);
            EXPECT_EQ(reply, protocol::test::ReplyFrame(0x64, expected)) << k.name;
            EXPECT_FALSE(c->session.peerAnswer) << k.name;
            break;
        }
        case Reply::Tagged:
            ASSERT_TRUE(c->session.peerAnswer) << k.name;
            EXPECT_EQ(c->session.peerAnswer->features, feature::kAllKnown) << k.name;
            EXPECT_EQ(c->session.peerAnswer->generation, generation.generation) << k.name;
            break;
        }
        EXPECT_EQ(RefusedWarnings() - warningsBefore, k.reply == Reply::Untagged ? 1u : 0u) << k.name;
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        StopServer();
    }
}

// A server of ours from before the tag refuses every session's answer: that is one warning, not one
// a cycle, until an answer holds again.
TEST_F(StoragePeerFeaturesTest, RefusedAnswersAreWarnedOnceUntilOneHolds) {
    StartServer();
    auto c = Client();
    const struct Step {
        std::uint32_t announces;
        std::size_t warnings;
    } steps[] = {{kBeforeTheTag, 1}, {kBeforeTheTag, 1}, {feature::kAllKnown, 1}, {kBeforeTheTag, 2}};
    for (const Step& step : steps) {
        c->session.announceFeatures = step.announces;
        ASSERT_TRUE(c->ReplaceSocket());
        ASSERT_TRUE(Open(*c, "anna", "secret"));
        EXPECT_EQ(c->session.peerAnswer.has_value(), step.announces == feature::kAllKnown);
        EXPECT_EQ(RefusedWarnings(), step.warnings);
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
}

}  // namespace
}  // namespace quillet::storage::test
