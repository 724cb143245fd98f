// Connections that never introduce themselves, against a real relay on 127.0.0.1: one address
// gets its share of them and no more, and when every session is taken the one that has waited
// longest gives way, so that a real relayed session from elsewhere is still answered.

#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/wire_codes.h"
#include "services/relay/relay_server.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace quillet::relay {
namespace {

const std::string kIdentifier = "0123456789ABCDEF0123456789ABCDEF";
constexpr std::array<std::uint8_t, 4> kData = {1, 2, 3, 4};

class RelayConnectionFloodTest : public ::testing::Test {
protected:
    RelayConnectionFloodTest() : site(SiteSettings::BuiltIn()) { relayCipher.SetKeyText(protocol::RelayKeyText(site)); }

    void StartRelay(RelayConfig config) {
        config.port = 0;
        config.pinsFile = folder / "QuilletRelay.pins";
        relay = std::make_unique<RelayServer>(config, site, relayLog);
        std::string error;
        ASSERT_TRUE(relay->Start(error)) << error;
    }
    // A connection from the given loopback address that says nothing.
    std::optional<platform::TcpSocket> Connect(const std::string& from) {
        platform::TcpSocket s;
        if (!s.Create() || !s.BindLocal(from) || !s.StartConnect("127.0.0.1", relay->Port()) || !s.WaitConnected(2000))
            return std::nullopt;
        return s;
    }
    static bool SendAll(platform::TcpSocket& s, std::span<const std::uint8_t> bytes) {
        if (!s.WaitWritable(2000)) return false;
        const auto sent = s.Send(bytes.data(), bytes.size());
        return sent.kind == platform::IoResult::Kind::Done && sent.count == bytes.size();
    }
    // Exactly count bytes within about two seconds, or none.
    static std::vector<std::uint8_t> ReadBytes(platform::TcpSocket& s, std::size_t count) {
        std::vector<std::uint8_t> got(count);
        std::size_t have = 0;
        for (int i = 0; i < 40 && have < count; ++i) {
            if (!s.WaitReadable(50)) continue;
            const auto r = s.Receive(got.data() + have, count - have);
            if (r.kind != platform::IoResult::Kind::Done) return {};
            have += r.count;
        }
        if (have != count) got.clear();
        return got;
    }
    // Whether the relay has closed s (within about two seconds).
    static bool ClosedByRelay(platform::TcpSocket& s) {
        std::uint8_t byte = 0;
        return s.WaitReadable(2000) && s.Receive(&byte, 1).kind != platform::IoResult::Kind::Done;
    }
    // A storage server's waiting connection, registered from 127.0.0.1.
    std::optional<platform::TcpSocket> RegisterServer() {
        auto s = Connect("127.0.0.1");
        if (!s) return std::nullopt;
        const auto frame = protocol::RelayRegistrationFrame(kIdentifier, "server-secret-0123456789abcdef", relayCipher);
        if (frame.empty() || !SendAll(*s, frame) || ReadBytes(*s, 7).empty()) return std::nullopt;
        return s;
    }
    // A client's session from `from` through the relay to the registered server: introduced,
    // accepted, paired, and bytes arriving on the other side.
    void ExpectRelayedSession(platform::TcpSocket& server, const std::string& from) {
        auto client = Connect(from);
        ASSERT_TRUE(client);
        const auto frame = protocol::MachineIdentifierFrame(protocol::command::kMachineIdentifierToRelay, kIdentifier,
                                                            relayCipher);
        ASSERT_TRUE(SendAll(*client, frame));
        const auto accepted = ReadBytes(*client, 7);
        ASSERT_EQ(accepted.size(), 7u) << "the relay did not answer the client";
        EXPECT_EQ(accepted[2], protocol::command::kMachineIdentifierToRelay);
        const auto paired = ReadBytes(server, protocol::FixedReply<0>(protocol::command::kRelayPaired, {}).size());
        ASSERT_FALSE(paired.empty()) << "the server was not told of the client";
        ASSERT_TRUE(SendAll(*client, kData));
        EXPECT_EQ(ReadBytes(server, kData.size()), std::vector<std::uint8_t>(kData.begin(), kData.end()));
    }

    SiteSettings site;
    CRijndael relayCipher;
    RelayLog relayLog{RelayLog::Output::Quiet};
    quillet::test::TempFolder folder;
    std::unique_ptr<RelayServer> relay;
};

TEST_F(RelayConnectionFloodTest, OneAddressHoldsOnlyItsShareOfSilentConnectionsAndARealSessionIsAnswered) {
    RelayConfig config;
    config.maxSessions = 16;
    config.connectionsPerAddress = 4;
    StartRelay(config);
    auto server = RegisterServer();
    ASSERT_TRUE(server);
    constexpr int kFlood = 40;
    std::vector<platform::TcpSocket> flood;
    for (int i = 0; i < kFlood; ++i) {
        auto s = Connect("127.0.0.2");
        ASSERT_TRUE(s) << i;
        flood.push_back(std::move(*s));
    }
    // Those beyond the share are closed at once; the share stays open, waiting to be introduced.
    int closed = 0;
    for (int i = config.connectionsPerAddress; i < kFlood; ++i) closed += ClosedByRelay(flood[i]) ? 1 : 0;
    EXPECT_EQ(closed, kFlood - config.connectionsPerAddress);
    for (int i = 0; i < config.connectionsPerAddress; ++i) EXPECT_FALSE(flood[i].WaitReadable(0)) << i;
    ExpectRelayedSession(*server, "127.0.0.3");
}

TEST_F(RelayConnectionFloodTest, WhenEverySessionIsTakenTheOldestSilentConnectionGivesWay) {
    RelayConfig config;
    config.maxSessions = 6;
    config.connectionsPerAddress = 2;
    StartRelay(config);
    auto server = RegisterServer();
    ASSERT_TRUE(server);
    // Every session taken by silent connections, each address within its share.
    std::vector<platform::TcpSocket> silent;
    for (int i = 0; i < config.maxSessions; ++i) {
        auto s = Connect("127.0.1." + std::to_string(1 + i / 2));
        ASSERT_TRUE(s) << i;
        silent.push_back(std::move(*s));
    }
    // One more from a full address is closed at once only once the relay has taken the ones
    // before it: then all sessions are taken when the client comes.
    auto probe = Connect("127.0.1." + std::to_string(config.maxSessions / 2));
    ASSERT_TRUE(probe);
    ASSERT_TRUE(ClosedByRelay(*probe));
    ExpectRelayedSession(*server, "127.0.0.3");
    EXPECT_TRUE(ClosedByRelay(silent[0])) << "the oldest silent connection was not closed";
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(silent[i].WaitReadable(0)) << i;
}

}  // namespace
}  // namespace quillet::relay
