#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol/remote_connection.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::protocol {
namespace {

using test::Bytes;
using test::PeerLink;
using test::ReplyFrame;
using test::ScriptedPeer;

const Bytes kLogoutFrame(frames::kLogout.begin(), frames::kLogout.end());
const Bytes kEnd(kDownloadEnd.begin(), kDownloadEnd.end());

class RemoteConnectionTest : public test::ProtocolFixture {
protected:
    RemoteConnection Remote() { return RemoteConnection(ProtocolContext{shared, timing, messages, site}); }
    RemoteTarget Target(ScriptedPeer& peer) { return {"127.0.0.1", peer.Port(), test::kGlobalKey}; }

    // Session key and "LoginServerRemote" (kept) with the given answer.
    static void KeyAndLogin(PeerLink& link, ScriptedPeer& self, const SiteSettings& site,
                            std::uint8_t a = 0x55, std::uint8_t b = 0x33) {
        Bytes key = link.ReadShortFrame();
        if (key.size() != 37) return self.Note("bad key request");
        link.Write(test::SessionKeyReply(key, site, test::kSessionKey));
        Bytes login = link.ReadShortFrame();
        self.Keep(login);
        link.Write(test::Status(0x13, a, b));
    }
    static void ExpectLogout(PeerLink& link, ScriptedPeer& self) {
        if (link.ReadShortFrame() != kLogoutFrame) return self.Note("no logout");
        link.Write(test::Status(0x12, 0xCC, 0x33));
    }
    // The text of a sealed short-frame body of the form: count bytes, text length, text.
    static std::string SealedText(const Bytes& frame, std::size_t counts, std::size_t textLength) {
        Bytes body = test::Unseal(test::kSessionKey, frame.data() + 4, frame[3], counts + 1 + textLength);
        if (body.size() != counts + 1 + textLength || body[counts] != textLength) return "<bad body>";
        return std::string(body.begin() + counts + 1, body.end());
    }

    // A slow server: it answers each "Receive File" request 350 ms after it came, `answers`
    // times at most; a logout instead of a request means that the client gave up.
    static void AnswerSlowly(PeerLink& link, ScriptedPeer& self, const Bytes& block, int answers) {
        for (int i = 0; i < answers; ++i) {
            Bytes request = link.ReadRequest();
            if (request.size() < 4) return;
            if (request[2] != 0x31) {
                link.Write(test::Status(0x12, 0xCC, 0x33));
                return self.Note("gave up");
            }
            PeerLink::Pause(350);
            link.Write(block);
        }
    }
};

TEST_F(RemoteConnectionTest, FetchingLogsAcceptsThe0x33ReadyMarker) {
    const Bytes logs = {'l', 'o', 'g', 's', 0, 1, 2};
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site);
        if (link.ReadShortFrame() != Bytes(frames::kPrepareServerLogs.begin(), frames::kPrepareServerLogs.end()))
            return self.Note("no PrepareServerLogs");
        link.Write(test::Status(0x24, 0x55, 0x33));
        link.ReadShortFrame();
        link.Write(test::FileReadyReply(std::string(32, 'a'), 0x33));
        link.ReadRequest();
        link.Write(test::DownloadBlock(test::kSessionKey, logs));
        link.ReadRequest();
        link.Write(kEnd);
        ExpectLogout(link, self);
    });
    RemoteConnection remote = Remote();
    RemoteActionResult r = remote.ActionFetchLogs(Target(peer), "remote-pw", scratch.Path());
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty()) << peer.Notes().front();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "server logs downloaded as 'serverlogs.zip'");
    EXPECT_EQ(quillet::test::TempFolder::Read(scratch / "serverlogs.zip"), std::string(logs.begin(), logs.end()));
    EXPECT_EQ(SealedText(peer.Received().at(0), 0, 9), "remote-pw");
    EXPECT_FALSE(remote.IsConnected());
}

TEST_F(RemoteConnectionTest, ASlowBlockHeaderFailsEveryAttemptOfTheRemoteProgram) {
    const Bytes logs = {1, 2, 3};
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site);
        link.ReadShortFrame();
        link.Write(test::Status(0x24, 0x55, 0x33));
        link.ReadShortFrame();
        link.Write(test::FileReadyReply(std::string(32, 'a'), 0xAA));
        AnswerSlowly(link, self, test::DownloadBlock(test::kSessionKey, logs), 4);
    });
    RemoteConnection remote = Remote();
    RemoteActionResult r = remote.ActionFetchLogs(Target(peer), "remote-pw", scratch.Path());
    peer.Join();
    EXPECT_EQ(peer.Notes(), std::vector<std::string>{"gave up"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "Network: corrupt answer from server");
    EXPECT_FALSE(std::filesystem::exists(scratch / "serverlogs.zip"));
}

TEST_F(RemoteConnectionTest, TheSameSlowHeaderIsInTimeForTheClient) {
    const Bytes data = {1, 2, 3};
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        AnswerSlowly(link, self, test::DownloadBlock(test::kSessionKey, data), 1);
    });
    auto c = Connected(peer);
    std::size_t count = 0;
    EXPECT_TRUE(ReceiveBlock(*c, count));
    EXPECT_EQ(count, data.size());
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
}

TEST_F(RemoteConnectionTest, ARefusedLoginSendsNoFurtherCommand) {
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site, 0xAA, 0xAA);
        if (!link.Quiet(300)) self.Note("a command after the refused login");
    });
    RemoteConnection remote = Remote();
    RemoteActionResult r = remote.ActionFetchLogs(Target(peer), "wrong", scratch.Path());
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "Network: unable to login");
}

TEST_F(RemoteConnectionTest, AMissingConfigFileEndsWithFileNotFoundAndStillLogsOut) {
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site);
        ExpectLogout(link, self);
    });
    RemoteConnection remote = Remote();
    RemoteActionResult r =
        remote.ActionSendConfigFile(Target(peer), "remote-pw", scratch / "none.xml", "none.xml", scratch.Path());
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "File not found none.xml");
}

TEST_F(RemoteConnectionTest, AConfigFileTravelsPackedAfterItsName) {
    const std::string config = "<QuilletServer><Port>50000</Port></QuilletServer>";
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site);
        self.Keep(link.ReadShortFrame());
        link.Write(test::Status(0x23, 0x55, 0x33));
        for (;;) {
            Bytes block = link.ReadRequest();
            if (block.size() < 4) return self.Note("connection ended inside the upload");
            self.Keep(block);
            link.Write(test::Status(0x33, 0x55, 0x33));
            if (block.size() == 5) break;
        }
        ExpectLogout(link, self);
    });
    const std::string path = scratch.Write("server.xml", config);
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    RemoteConnection remote = Remote();
    RemoteActionResult r = remote.ActionSendConfigFile(Target(peer), "remote-pw", path, "server.xml", work);
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty()) << peer.Notes().front();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "Config files 'server.xml'\ntransmitted.");
    const auto received = peer.Received();
    ASSERT_EQ(received.size(), 4u);  // login, prepare, one block, end
    EXPECT_EQ(SealedText(received[1], 0, 10), "server.xml");
    auto zip = test::UploadBlockData(test::kSessionKey, received[2]);
    ASSERT_TRUE(zip);
    EXPECT_EQ(test::Unpacked(scratch, *zip), config);
    EXPECT_FALSE(std::filesystem::exists(work + "/XML_Config.zip"));
}

TEST_F(RemoteConnectionTest, ChangingThePasswordSendsOldAndNew) {
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        KeyAndLogin(link, self, site);
        self.Keep(link.ReadShortFrame());
        link.Write(test::Status(0x40, 0x55, 0x33));
        ExpectLogout(link, self);
    });
    RemoteConnection remote = Remote();
    RemoteActionResult r = remote.ActionChangePassword(Target(peer), "old-pw", "brand-new");
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "Password changed");
    const Bytes change = peer.Received().at(1);
    EXPECT_EQ(change[2], 0x40);
    Bytes body = test::Unseal(test::kSessionKey, change.data() + 4, change[3], 3 + 15);
    ASSERT_EQ(body.size(), 18u);
    EXPECT_EQ(body[0], 6);
    EXPECT_EQ(body[1], 9);
    EXPECT_EQ(body[2], 15);
    EXPECT_EQ(std::string(body.begin() + 3, body.end()), "old-pwbrand-new");
    EXPECT_NE(remote.SessionKey(), test::kSessionKey);  // overwritten at logout
}

TEST_F(RemoteConnectionTest, PingResultsNameTheirCause) {
    struct Case {
        Bytes reply;
        bool ok;
        std::string text;
    } cases[] = {
        {ReplyFrame(0x01, {0xCC, 0x33}), true, "Ping success"},
        {{0xCC, 0x33}, false, "Ping failed: Network: no answer from server"},
        {ReplyFrame(0x01, {0x33, 0x33}), false, "Ping failed: Network: Payload error"},
    };
    for (const auto& k : cases) {
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer&) {
            link.ReadShortFrame();
            link.Write(k.reply);
            link.Quiet(500);
        });
        RemoteConnection remote = Remote();
        RemoteActionResult r = remote.ActionPing(Target(peer));
        EXPECT_EQ(r.ok, k.ok) << k.text;
        EXPECT_EQ(r.text, k.text);
    }
}

}  // namespace
}  // namespace quillet::protocol
