// Hostile registrations against a real relay on 127.0.0.1: someone who knows the relay key (it is
// the same in every copy of the programs) and a server's identifier must not take its place, and
// floods or dead registrations must not fill the relay.

#include "protocol/machine_identifier.h"
#include "services/relay/relay_server.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace quillet::relay {
namespace {

const std::string kIdentifier = "0123456789ABCDEF0123456789ABCDEF";

class RelayRegistrationTest : public ::testing::Test {
protected:
    RelayRegistrationTest() : site(SiteSettings::BuiltIn()) { relayCipher.SetKeyText(protocol::RelayKeyText(site)); }

    void StartRelay(RelayConfig config = {}) {
        relay.reset();
        config.port = 0;
        config.pinsFile = folder / "QuilletRelay.pins";
        relay = std::make_unique<RelayServer>(config, site, relayLog);
        std::string error;
        ASSERT_TRUE(relay->Start(error)) << error;
    }
    // A registration as a storage server would make it; the socket when the relay took it.
    std::optional<platform::TcpSocket> Register(const std::string& identifier, const std::string& secret) {
        platform::TcpSocket s;
        if (!s.Create() || !s.StartConnect("127.0.0.1", relay->Port()) || !s.WaitConnected(2000)) return std::nullopt;
        const auto frame = secret.empty()
                               ? protocol::MachineIdentifierFrame(protocol::command::kRelayRegister, identifier, relayCipher)
                               : protocol::RelayRegistrationFrame(identifier, secret, relayCipher);
        if (frame.empty() || !s.WaitWritable(2000)) return std::nullopt;
        const auto sent = s.Send(frame.data(), frame.size());
        if (sent.kind != platform::IoResult::Kind::Done || sent.count != frame.size()) return std::nullopt;
        std::array<std::uint8_t, 7> answer{};
        std::size_t got = 0;
        for (int i = 0; i < 40 && got < answer.size(); ++i) {
            if (!s.WaitReadable(50)) continue;
            const auto r = s.Receive(answer.data() + got, answer.size() - got);
            if (r.kind != platform::IoResult::Kind::Done) return std::nullopt;
            got += r.count;
        }
        if (got != answer.size() || answer[0] != 0xCC || answer[1] != 0x33 || answer[2] != protocol::command::kRelayRegister)
            return std::nullopt;
        return s;
    }
    // Waits (bounded) until the relay keeps `count` registrations of identifier.
    bool WaitForWaiting(const std::string& identifier, std::size_t count) {
        for (int i = 0; i < 100; ++i) {
            if (relay->WaitingServers(identifier) == count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return relay->WaitingServers(identifier) == count;
    }

    SiteSettings site;
    CRijndael relayCipher;
    RelayLog relayLog{RelayLog::Output::Quiet};
    quillet::test::TempFolder folder;
    std::unique_ptr<RelayServer> relay;
};

struct Attempt {
    const char* who;
    const char* secret;
    bool taken;
};

TEST_F(RelayRegistrationTest, AnIdentifierBelongsToTheSecretItWasFirstRegisteredWithAlsoAfterARestart) {
    StartRelay();
    const Attempt attempts[] = {
        {"the owner pins it", "owner-secret-0123456789abcdef", true},
        {"another secret", "attacker-secret", false},
        {"no secret at all", "", false},
        {"the owner again", "owner-secret-0123456789abcdef", true},
    };
    std::vector<platform::TcpSocket> kept;
    for (int round = 0; round < 2; ++round) {
        for (const auto& k : attempts) {
            SCOPED_TRACE(std::string(k.who) + (round == 1 ? " (after a restart)" : ""));
            auto s = Register(kIdentifier, k.secret);
            EXPECT_EQ(s.has_value(), k.taken);
            if (s) kept.push_back(std::move(*s));
        }
        // Eight takeover attempts pushed none of the owner's connections out.
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(Register(kIdentifier, "attacker-secret"));
        EXPECT_TRUE(WaitForWaiting(kIdentifier, 2));
        kept.clear();
        StartRelay();
    }
}

TEST_F(RelayRegistrationTest, RegistrationsAreCappedInAllAndDeadOnesAreClosed) {
    RelayConfig config;
    config.maxRegistrations = 4;
    StartRelay(config);
    std::vector<platform::TcpSocket> kept;
    int taken = 0;
    for (int i = 0; i < 6; ++i) {
        auto s = Register("SERVER" + std::to_string(i), "secret-" + std::to_string(i));
        if (s) {
            ++taken;
            kept.push_back(std::move(*s));
        }
    }
    EXPECT_EQ(taken, 4);
    // The servers go away: their waiting connections are closed and the places free again.
    kept.clear();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(WaitForWaiting("SERVER" + std::to_string(i), 0)) << i;
    EXPECT_TRUE(Register("SERVER5", "secret-5"));
}

}  // namespace
}  // namespace quillet::relay
