#include "protocol/frames.h"
#include "protocol/sealing.h"
#include "protocol/setup_messages.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The discovery key bytes of BaseConfig's DiscoveryKey.
constexpr std::array<std::uint8_t, 15> kDiscovery = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

class StorageSetupTest : public ServerFixture {
protected:
    // Sends a short frame and reads the reply frame (header, then N + 1 bytes).
    Bytes Command(std::uint8_t code, const Bytes& payload = {}) {
        auto s = Raw();
        Bytes frame(payload.size() + 5);
        frame.resize(protocol::BuildShortFrame(code, payload, frame));
        EXPECT_TRUE(SendRaw(s, frame));
        Bytes reply = ReadRaw(s, 4, 2000);
        if (reply.size() < 4) return reply;
        Bytes rest = ReadRaw(s, reply[3] + 1u, 2000);
        reply.insert(reply.end(), rest.begin(), rest.end());
        EXPECT_TRUE(protocol::ReplyCheck(reply, reply.size()));
        return reply;
    }
    CRijndael KeyFor(const SetupKeyTemplate& key, const std::string& globalKey = kGlobalKey) {
        CRijndael c;
        c.SetKeyText(protocol::SetupCommandKeyText(key, globalKey));
        return c;
    }
    // The opened body of a sealed reply.
    Bytes OpenReply(const Bytes& reply, const SetupKeyTemplate& key) {
        if (reply.size() < 5 || reply[3] < 16) return {};
        CRijndael c = KeyFor(key);
        const std::size_t n = reply[3] / 16 * 16;
        Bytes scratch(n + 1), body(n - 1);
        if (!protocol::UnsealBody(c, std::span<const std::uint8_t>(reply.data() + 4, n), n - 1, scratch, body)) return {};
        return body;
    }
    Bytes Sealed(const Bytes& body, const SetupKeyTemplate& key) {
        CRijndael c = KeyFor(key);
        Bytes scratch(body.size() + 2), sealed(protocol::SealedLength(body.size(), protocol::TrailingZero::None));
        sealed.resize(protocol::SealBody(c, body, protocol::TrailingZero::None, scratch, sealed));
        return sealed;
    }
    protocol::FirstConfiguration First() { return {kGlobalKey, "Home", "eva", "pw", "admin@example.org"}; }
};

TEST_F(StorageSetupTest, TheGlobalKeyMaskWrapsAfterFifteenBytes) {
    ServerConfig config = FreshConfig();
    config.globalKey = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
    StartServer(config);
    const Bytes reply = Command(0x50);
    ASSERT_EQ(reply.size(), 5u + 21u);
    const std::uint8_t s = reply[4];
    EXPECT_EQ(reply[5] ^ s ^ 'A', kDiscovery[0]);
    EXPECT_EQ(reply[5 + 15] ^ s ^ 'P', kDiscovery[0]);  // byte 15 uses key byte 0 again
    auto key = protocol::UnmaskGlobalKey(std::span<const std::uint8_t>(reply.data() + 4, 21), kDiscovery);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(StorageSetupTest, AFreshServerTellsItsSecretsVersionAndIdentifier) {
    StartServer(FreshConfig());
    EXPECT_EQ(protocol::ReadRemotePasswordBody(OpenReply(Command(0x54), site.setupKey54)), std::optional<std::string>("first-remote"));
    const Bytes version = Command(0x52);
    EXPECT_EQ(version.size(), 21u);
    EXPECT_EQ(protocol::ReadServerVersionBody(OpenReply(version, site.setupKey52)), (std::array<std::uint8_t, 2>{6, 21}));
    const Bytes id = Command(0x51);
    EXPECT_EQ(id.size(), 53u);
    EXPECT_EQ(protocol::ReadMachineIdentifierBody(OpenReply(id, site.setupKey51)),
              std::optional<std::string>("0123456789abcdef0123456789abcdef"));
    auto status = protocol::ReadSetupStatusBody(OpenReply(Command(0x45), site.setupKey45));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->alreadySetUp);
}

TEST_F(StorageSetupTest, TheFirstConfigurationIsTakenOnceThenRefusedWith5555) {
    StartServer(FreshConfig());
    const Bytes body = *protocol::FirstConfigurationBody(First());
    EXPECT_EQ(Command(0x46, Sealed(body, site.setupKey46)), protocol::test::Status(0x46, 0xCC, 0x33));
    EXPECT_EQ(Command(0x46, Sealed(body, site.setupKey46)), protocol::test::Status(0x46, 0x55, 0x55));
    auto status = protocol::ReadSetupStatusBody(OpenReply(Command(0x45), site.setupKey45));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->alreadySetUp);
    EXPECT_EQ(status->texts[0], "Home");
    // The secrets are no longer told.
    EXPECT_EQ(Command(0x50), protocol::test::Status(0x50, 0xEE, 0xEE));
    EXPECT_EQ(Command(0x54), protocol::test::Status(0x54, 0xEE, 0xEE));
    // The new user logs in, also after a restart.
    StopServer();
    StartFromFile();
    auto c = Client();
    EXPECT_TRUE(Open(*c, "eva", "pw", nullptr, "Home"));
}

TEST_F(StorageSetupTest, AFirstConfigurationUnderAnotherGlobalKeyIsRefused) {
    StartServer(FreshConfig());
    protocol::FirstConfiguration wrong = First();
    wrong.globalKey = "SomeOtherKey123";
    const Bytes body = *protocol::FirstConfigurationBody(wrong);
    EXPECT_EQ(Command(0x46, Sealed(body, site.setupKey46)), protocol::test::Status(0x46, 0xEE, 0xEE));
    EXPECT_FALSE(LoadServerConfig(configPath, site).config->setUp);
}

TEST_F(StorageSetupTest, AnUpdateRunsTheConfiguredCommandOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "the configured update command is a POSIX shell script";
#endif
    ServerConfig config = BaseConfig();
    StartServer(config);
    const Bytes order = Sealed(protocol::UpdateOrderBody(), site.setupKey44);
    EXPECT_EQ(Command(0x44, order), protocol::test::Status(0x44, 0xEE, 0xEE));  // none configured
    StopServer();
    const std::string marker = data / "updated";
    config.updateCommand = {"touch", marker};
    StartServer(config);
    EXPECT_EQ(Command(0x44, order), protocol::test::Status(0x44, 0x55, 0x33));
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace quillet::storage::test
