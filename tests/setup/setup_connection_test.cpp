// SetupConnection against a real storage server in its fresh state, and against a scripted peer
// for the replies no real server sends.

#include "setup/setup_connection.h"
#include "protocol/message_slots.h"
#include "protocol/wire_codes.h"
#include "tests/protocol/scripted_peer.h"
#include "tests/storage/server_fixture.h"

#include <gtest/gtest.h>

namespace quillet::setup {
namespace {

namespace command = protocol::command;
using protocol::test::PeerLink;
using protocol::test::ReplyFrame;
using protocol::test::ScriptedPeer;

// BaseConfig's discovery key, first 15 bytes.
constexpr DiscoveryKey kDiscovery = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

class SetupConnectionTest : public storage::test::ServerFixture {
protected:
    protocol::ProtocolContext Context() { return {shared, timing, messages, site}; }
    std::unique_ptr<SetupConnection> Connected() {
        auto c = std::make_unique<SetupConnection>(Context());
        EXPECT_TRUE(c->Connect("127.0.0.1", server->Port()));
        return c;
    }
};

TEST_F(SetupConnectionTest, AFreshServerIsReadAndConfiguredOnce) {
    StartServer(FreshConfig());
    auto c = Connected();
    std::string message;
    EXPECT_TRUE(c->Ping(message)) << message;
    std::string globalKey, password, identifier;
    ASSERT_EQ(c->ReadGlobalKey(kDiscovery, globalKey), GlobalKeyResult::Read);
    EXPECT_EQ(globalKey, storage::test::kGlobalKey);
    ASSERT_TRUE(c->ReadRemotePassword(globalKey, password));
    EXPECT_EQ(password, "first-remote");
    ServerVersion version;
    ASSERT_TRUE(c->ReadServerVersion(globalKey, version));
    EXPECT_EQ(version.Number(), 621);
    ASSERT_TRUE(c->ReadMachineIdentifier(globalKey, identifier));
    EXPECT_EQ(identifier, "0123456789abcdef0123456789abcdef");
    protocol::SetupStatus status;
    ASSERT_TRUE(c->ReadSetupStatus(globalKey, status));
    EXPECT_FALSE(status.alreadySetUp);

    const protocol::FirstConfiguration first{globalKey, "Home", "eva", "pw", "admin@example.org"};
    EXPECT_EQ(c->SendFirstConfiguration(first), FirstConfigurationResult::Sent);
    EXPECT_EQ(c->SendFirstConfiguration(first), FirstConfigurationResult::AlreadySetUp);
    ASSERT_TRUE(c->ReadSetupStatus(globalKey, status));
    EXPECT_TRUE(status.alreadySetUp);
    // The secrets are told only before the first configuration.
    EXPECT_EQ(c->ReadGlobalKey(kDiscovery, globalKey), GlobalKeyResult::AlreadySetUp);
    EXPECT_FALSE(c->ReadRemotePassword(globalKey, password));
    c->Close();
    auto login = Client();
    EXPECT_TRUE(Open(*login, "eva", "pw", nullptr, "Home"));
}

TEST_F(SetupConnectionTest, SealedRepliesUnderAnotherGlobalKeyAreRefused) {
    StartServer(FreshConfig());
    auto c = Connected();
    const std::string wrong = "NotTheGlobalKey";
    ServerVersion version;
    std::string identifier, password;
    protocol::SetupStatus status;
    EXPECT_FALSE(c->ReadServerVersion(wrong, version));
    EXPECT_FALSE(c->ReadMachineIdentifier(wrong, identifier));
    EXPECT_FALSE(c->ReadRemotePassword(wrong, password));
    EXPECT_FALSE(c->ReadSetupStatus(wrong, status));
    EXPECT_EQ(c->SendFirstConfiguration({wrong, "Home", "eva", "pw", ""}), FirstConfigurationResult::Failed);
    EXPECT_FALSE(storage::LoadServerConfig(configPath, site).config->setUp);
}

TEST_F(SetupConnectionTest, AFirstConfigurationTooLongForOneFrameIsNotSent) {
    StartServer(FreshConfig());
    auto c = Connected();
    // 9 + t bytes sealed must stay within 240: t = 232 is one byte too many.
    const std::string email(232 - 15 - 4 - 3 - 2, 'e');
    EXPECT_EQ(c->SendFirstConfiguration({storage::test::kGlobalKey, "Home", "eva", "pw", email}),
              FirstConfigurationResult::Failed);
    EXPECT_FALSE(storage::LoadServerConfig(configPath, site).config->setUp);
    const std::string fits(231 - 15 - 4 - 3 - 2, 'e');
    EXPECT_EQ(c->SendFirstConfiguration({storage::test::kGlobalKey, "Home", "eva", "pw", fits}),
              FirstConfigurationResult::Sent);
}

TEST_F(SetupConnectionTest, AnUpdateIsStartedOnlyWhereTheServerHasACommand) {
    storage::ServerConfig config = BaseConfig();
    StartServer(config);
    EXPECT_FALSE(Connected()->StartServerUpdate(storage::test::kGlobalKey));
    StopServer();
    config.updateCommand = {"true"};
    StartServer(config);
    EXPECT_TRUE(Connected()->StartServerUpdate(storage::test::kGlobalKey));
}

TEST_F(SetupConnectionTest, EveryCommandFailsWithoutAConnection) {
    SetupConnection c(Context());
    std::string text;
    ServerVersion version;
    protocol::SetupStatus status;
    EXPECT_FALSE(c.Ping(text));
    EXPECT_EQ(c.ReadGlobalKey(kDiscovery, text), GlobalKeyResult::Failed);
    EXPECT_FALSE(c.ReadRemotePassword("k", text));
    EXPECT_FALSE(c.ReadServerVersion("k", version));
    EXPECT_FALSE(c.ReadMachineIdentifier("k", text));
    EXPECT_FALSE(c.ReadSetupStatus("k", status));
    EXPECT_EQ(c.SendFirstConfiguration({"k", "p", "u", "pw", ""}), FirstConfigurationResult::Failed);
    EXPECT_FALSE(c.StartServerUpdate("k"));
    EXPECT_FALSE(c.Connect("127.0.0.1", 1));
}

// Replies a real server never sends, each answering one request.
TEST_F(SetupConnectionTest, MalformedRepliesAreFailures) {
    struct Case {
        const char* name;
        std::uint8_t code;
        protocol::Bytes data;
    };
    const std::vector<Case> cases = {
        {"global key of length 0", command::kReadGlobalKey, {0x5A}},
        {"no global key data at all", command::kReadGlobalKey, {}},
        {"version with length byte 0", command::kReadServerVersion, {}},
        {"version with 32 data bytes", command::kReadServerVersion, protocol::Bytes(32, 0)},
        {"identifier short of 53 bytes", command::kReadMachineIdentifier, protocol::Bytes(47, 0)},
        {"password of less than one block", command::kReadRemotePassword, protocol::Bytes(15, 1)},
        {"status with length byte 0 (padded)", command::kReadSetupStatus, {}},
        {"reply to another command", command::kReadServerVersion, protocol::Bytes(16, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::uint8_t answerCode = std::string(k.name).find("another") != std::string::npos ? command::kReadMachineIdentifier : k.code;
        ScriptedPeer peer([&](PeerLink& link, ScriptedPeer&) {
            (void)link.ReadShortFrame();
            protocol::Bytes reply = ReplyFrame(answerCode, k.data);
            // The fixed-length reads need their bytes: pad with what a late byte would be.
            reply.resize(std::max<std::size_t>(reply.size(), 60), 0);
            (void)link.Write(reply);
            (void)link.Quiet(500);
        });
        ASSERT_TRUE(peer.Listening());
        SetupConnection c(Context());
        ASSERT_TRUE(c.Connect("127.0.0.1", peer.Port()));
        std::string text;
        ServerVersion version;
        protocol::SetupStatus status;
        bool ok = true;
        switch (k.code) {
            case command::kReadGlobalKey: ok = c.ReadGlobalKey(kDiscovery, text) != GlobalKeyResult::Failed; break;
            case command::kReadServerVersion: ok = c.ReadServerVersion("k", version); break;
            case command::kReadMachineIdentifier: ok = c.ReadMachineIdentifier("k", text); break;
            case command::kReadRemotePassword: ok = c.ReadRemotePassword("k", text); break;
            case command::kReadSetupStatus: ok = c.ReadSetupStatus("k", status); break;
        }
        EXPECT_FALSE(ok);
        c.Close();
        peer.Join();
    }
}

TEST_F(SetupConnectionTest, PingNamesWhatWentWrong) {
    struct Case {
        const char* name;
        protocol::Bytes reply;
        int slot;
    };
    protocol::Bytes corrupt = ReplyFrame(command::kPing, {0xCC, 0x33});
    corrupt[6] ^= 1;
    const std::vector<Case> cases = {
        {"nothing", {}, protocol::slot::kNetworkNoAnswer},
        {"bad checksum", corrupt, protocol::slot::kNetworkCorruptAnswer},
        {"other data", ReplyFrame(command::kPing, {0xCC, 0x34}), protocol::slot::kNetworkPayloadError},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedPeer peer([&](PeerLink& link, ScriptedPeer&) {
            (void)link.ReadShortFrame();
            if (!k.reply.empty()) (void)link.Write(k.reply);
            (void)link.Quiet(500);
        });
        SetupConnection c(Context());
        ASSERT_TRUE(c.Connect("127.0.0.1", peer.Port()));
        std::string message;
        EXPECT_FALSE(c.Ping(message));
        EXPECT_EQ(message, messages[k.slot]);
        c.Close();
        peer.Join();
    }
}

}  // namespace
}  // namespace quillet::setup
