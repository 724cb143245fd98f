#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/keep_alive.h"
#include "protocol/session.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillet::protocol {
namespace {

using test::Notice;
using test::Bytes;
using test::PeerLink;
using test::ReplyFrame;
using test::ScriptedPeer;

class SessionTest : public test::ProtocolFixture {
protected:
    bool Exchange(ServerConnection& c, std::uint8_t code) {
        const Bytes request = {0xAA, 0x55, code, 0x00, static_cast<std::uint8_t>(0xAA ^ 0x55 ^ code)};
        std::copy(request.begin(), request.end(), c.session.transmit.begin());
        std::size_t received = 0;
        return ExchangeCommand(c, *c.session.socket,
                               {.name = "Probe", .code = code, .sendCount = request.size(), .replyCount = 7},
                               received);
    }

    Bytes LoginReply(std::uint8_t status) {
        Bytes data = {0x55, status};
        for (int i = 0; i < 32; ++i) data.push_back("0123456789abcdef"[i % 16]);
        data.push_back(5);
        return ReplyFrame(0x11, data);
    }

    SessionTexts Texts() { return {"Alpha", "Project1", "anna", "secret-pw", "PC-7"}; }

    // The server side of a whole open: key, login with status, then GetExternalIP when accepted.
    ScriptedPeer::Script OpenScript(std::uint8_t status) {
        return [this, status](PeerLink& link, ScriptedPeer& self) {
            Bytes key = link.ReadShortFrame();
            if (key.size() != 37) return self.Note("bad key request");
            link.Write(test::SessionKeyReply(key, site, test::kSessionKey));
            Bytes login = link.ReadShortFrame();
            self.Keep(login);
            link.Write(LoginReply(status));
            if (status != 0x33) return;
            Bytes ip = link.ReadShortFrame();
            if (ip != Bytes(frames::kGetExternalIp.begin(), frames::kGetExternalIp.end()))
                self.Note("no external IP request");
            link.Write(ReplyFrame(0x64, {'1', '0', '.', '0', '.', '0', '.', '5'}));
        };
    }
};

TEST_F(SessionTest, WrongCodeOnTheFirstAttemptIsRetriedSilently) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x13, {0xCC, 0x33}));
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x05, {0xCC, 0x33}));
    });
    auto c = Connected(peer);
    EXPECT_TRUE(Exchange(*c, 0x05));
    EXPECT_TRUE(sink.Logs().empty());
}

TEST_F(SessionTest, WrongCodeOnBothAttemptsNamesTheReceivedCode) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        for (int i = 0; i < 2; ++i) {
            link.ReadShortFrame();
            link.Write(ReplyFrame(0x13, {0xCC, 0x33}));
        }
    });
    auto c = Connected(peer);
    EXPECT_FALSE(Exchange(*c, 0x05));
    ASSERT_EQ(sink.Logs().size(), 1u);
    EXPECT_EQ(sink.Logs()[0], "answer contains wrong command ID for command 'Probe' (13)!");
}

TEST_F(SessionTest, FailureMessagesOfTheSecondAttemptAreTheirKinds) {
    struct Case {
        const char* name;
        Bytes reply;
        std::string message;
    } cases[] = {
        {"no answer", {}, "no answer from server for command ID 'Probe'"},
        {"corrupt", {0xCC, 0x33, 0x05, 0x02, 0xCC, 0x33, 0x00}, "answer corrupt for command ID 'Probe'!"},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer&) {
            for (int i = 0; i < 2; ++i) {
                link.ReadShortFrame();
                if (!k.reply.empty()) link.Write(k.reply);
            }
            link.Quiet(1000);
        });
        auto c = Connected(peer);
        c->notices = &local;
        EXPECT_FALSE(Exchange(*c, 0x05)) << k.name;
        ASSERT_EQ(local.Logs().size(), 1u) << k.name;
        EXPECT_EQ(local.Logs()[0], k.message) << k.name;
    }
}

TEST_F(SessionTest, StaleBytesAreDrainedBeforeTheNextRequest) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.ReadShortFrame();
        Bytes first = ReplyFrame(0x05, {0xCC, 0x33});
        Bytes stale = ReplyFrame(0x06, {0x11, 0x22});  // a late second answer
        // One write: on the loopback the stale frame is in the client's socket as soon as the
        // first reply is.
        first.insert(first.end(), stale.begin(), stale.end());
        link.Write(first);
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x06, {0xCC, 0x33}));
    });
    auto c = Connected(peer);
    ASSERT_TRUE(Exchange(*c, 0x05));
    ASSERT_TRUE(Exchange(*c, 0x06));
    EXPECT_EQ(c->session.receive[4], 0xCC);
}

TEST_F(SessionTest, OpenSessionAgreesAKeyLogsInAndReadsTheExternalAddress) {
    ScriptedPeer peer(OpenScript(0x33));
    auto c = Connection(peer);
    std::atomic<bool> active{true};
    std::string hash;
    ASSERT_TRUE(OpenSession(*c, Texts(), {nullptr, &active}, SessionRole::Main, hash));
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_EQ(hash, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(shared.serverClass.load(), 5);
    EXPECT_EQ(shared.ExternalAddress(), "10.0.0.5");
    EXPECT_TRUE(c->session.loggedIn.load());
    EXPECT_EQ(c->session.sessionKey, test::kSessionKey);
    EXPECT_TRUE(sink.Logged("logged in on project 'Alpha'"));

    // The login body under the agreed key.
    Bytes login = peer.Received().at(0);
    ASSERT_GE(login.size(), 5u);
    const std::string text = std::string("anna") + "secret-pw" + "Alpha" + "PC-7";
    const std::size_t bodyLength = 8 + text.size() + 32;
    Bytes body = test::Unseal(test::kSessionKey, login.data() + 4, login[3], bodyLength);
    ASSERT_EQ(body.size(), bodyLength);
    EXPECT_EQ(body[0], 0xC3);
    EXPECT_EQ(body[1], 0x3C);
    EXPECT_EQ(body[2], 0x00);
    EXPECT_EQ(body[3], 4);
    EXPECT_EQ(body[4], 9);
    EXPECT_EQ(body[5], 5);
    EXPECT_EQ(body[6], 4);
    EXPECT_EQ(body[7], text.size() + 32);
    EXPECT_EQ(std::string(body.begin() + 8, body.begin() + 8 + text.size()), text);
    for (const auto& line : sink.Logs()) EXPECT_EQ(line.find("secret-pw"), std::string::npos);
}

TEST_F(SessionTest, AnAnnouncingClientSpeaksThePlainProtocolToAServerThatDoesNotAnswer) {
    ScriptedPeer peer(OpenScript(0x33));
    auto c = Connection(peer);
    c->session.announceFeatures = feature::kAllKnown;
    std::atomic<bool> active{true};
    std::string hash;
    ASSERT_TRUE(OpenSession(*c, Texts(), {nullptr, &active}, SessionRole::Main, hash));
    peer.Join();
    // The plain server's script read the same frames as ever (a 37-byte key request, the login,
    // the 5-byte external-address request) and its plain answer stands as it came.
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_EQ(shared.ExternalAddress(), "10.0.0.5");
    EXPECT_FALSE(c->session.peerAnswer);
    EXPECT_EQ(c->session.sessionAnnounced, feature::kAllKnown);
}

TEST_F(SessionTest, LoginStatusesAreReportedByKind) {
    struct Case {
        std::uint8_t status;
        std::string log;
        LogLevel level;
        bool busy, noMore;
        int balloons;
    } cases[] = {
        {0xAA, "Project 'Alpha' Login refused, parallel sync / scan active!", LogLevel::Information, true, false, 0},
        {0xA3, "Project 'Alpha' Login refused, no more clients!", LogLevel::Warning, false, true, 0},
        {0x77, "Project 'Alpha' failed!", LogLevel::Warning, false, false, 1},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer(OpenScript(k.status));
        auto c = Connection(peer);
        c->notices = &local;
        std::atomic<bool> active{true};
        std::string hash;
        EXPECT_FALSE(OpenSession(*c, Texts(), {nullptr, &active}, SessionRole::Main, hash));
        EXPECT_EQ(c->reports.LoginRefusedBusy(), k.busy);
        EXPECT_EQ(c->reports.LoginRefusedNoMoreClients(), k.noMore);
        EXPECT_FALSE(active.load());
        EXPECT_FALSE(c->session.connected.load());
        bool found = false;
        for (const auto& p : local.All())
            if (p.message == Notice::LogLine && p.text == k.log) found = p.level == k.level;
        EXPECT_TRUE(found) << k.log;
        EXPECT_EQ(local.Count(Notice::Error), k.balloons) << k.log;
        EXPECT_EQ(local.Count(Notice::RecreateSocket), 1);
    }
}

TEST_F(SessionTest, ZeroSessionKeyIsABackupRefusalWithoutSessionKeyFailure) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x10, Bytes(16, 0)));
        link.Quiet(500);
    });
    auto c = Connection(peer);
    std::atomic<bool> active{true};
    std::string hash;
    EXPECT_FALSE(OpenSession(*c, Texts(), {nullptr, &active}, SessionRole::Main, hash));
    EXPECT_TRUE(c->reports.BackupRefused());
    EXPECT_TRUE(sink.Logged("Connection refused, Backup running"));
    EXPECT_FALSE(sink.Logged("unable to get a session key"));
    EXPECT_EQ(sink.Count(Notice::Error), 0);
}

TEST_F(SessionTest, ASessionKeyReplyWhoseLengthIsNot16TakesNoKey) {
    // 21 bytes arrive either way; the checksum sits where N puts it. 17 points past the reply.
    struct Case {
        std::uint8_t n;
        const char* log;
    } cases[] = {
        {0, "Network: failed to get Session Key"},
        {15, "Network: failed to get Session Key"},
        {17, "answer corrupt for command ID 'GetSessionKey'!"},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
            for (Bytes key = link.ReadShortFrame(); key.size() == 37; key = link.ReadShortFrame(300)) {
                Bytes reply = test::SessionKeyReply(key, site, test::kSessionKey);
                reply[3] = k.n;
                if (4u + k.n < reply.size()) {
                    reply[4 + k.n] = 0;
                    for (std::size_t i = 0; i < 4u + k.n; ++i) reply[4 + k.n] ^= reply[i];
                }
                link.Write(reply);
            }
            if (!link.Quiet(100)) self.Note("a frame after the session key");
        });
        auto c = Connection(peer);
        c->notices = &local;
        const std::array<std::uint8_t, 16> before = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
                                                     0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
        c->session.sessionKey = before;
        std::atomic<bool> active{true};
        std::string hash;
        EXPECT_FALSE(OpenSession(*c, Texts(), {nullptr, &active}, SessionRole::Main, hash)) << int(k.n);
        peer.Join();
        EXPECT_TRUE(peer.Notes().empty()) << int(k.n);
        EXPECT_EQ(c->session.sessionKey, before) << int(k.n);
        EXPECT_FALSE(c->reports.BackupRefused()) << int(k.n);
        EXPECT_FALSE(c->session.connected.load()) << int(k.n);
        EXPECT_TRUE(local.Logged(k.log)) << int(k.n);
        EXPECT_TRUE(local.Logged("unable to get a session key: Project 'Alpha'")) << int(k.n);
    }
}

TEST_F(SessionTest, MissingSessionTextsFailWithoutConnectingAndSayWhy) {
    const std::function<void(SessionTexts&)> blank[] = {
        [](SessionTexts& t) { t.clientName.clear(); },
        [](SessionTexts& t) { t.userName.clear(); },
        [](SessionTexts& t) { t.userPassword.clear(); },  // a stored password that did not decrypt
        [](SessionTexts& t) { t.projectName.clear(); },
    };
    for (std::size_t i = 0; i < std::size(blank); ++i) {
        SCOPED_TRACE(i);
        ScriptedPeer peer([](PeerLink&, ScriptedPeer&) {}, 0);
        auto c = Connection(peer);
        SessionTexts texts = Texts();
        blank[i](texts);
        std::string hash;
        EXPECT_FALSE(OpenSession(*c, texts, {}, SessionRole::Main, hash));
        EXPECT_FALSE(c->session.socket->IsConnected());
        const auto posted = sink.All();
        ASSERT_EQ(posted.size(), i + 1);  // one line per failed session, nothing else
        EXPECT_EQ(posted[i].message, Notice::LogLine);
        EXPECT_NE(posted[i].text.find("the configuration lacks the project name"), std::string::npos) << posted[i].text;
        EXPECT_EQ(posted[i].level, LogLevel::Error);
    }
}

TEST_F(SessionTest, LoginTextsTooLongForOneFrameAreRefusedBeforeSending) {
    ScriptedPeer peer([this](PeerLink& link, ScriptedPeer& self) {
        Bytes key = link.ReadShortFrame();
        link.Write(test::SessionKeyReply(key, site, test::kSessionKey));
        if (!link.Quiet(300)) self.Note("a login frame was sent");
    });
    auto c = Connection(peer);
    SessionTexts texts = Texts();
    texts.projectName = std::string(200, 'p');
    std::string hash;
    EXPECT_FALSE(OpenSession(*c, texts, {}, SessionRole::Main, hash));
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_TRUE(sink.Logged("Network: unable to login"));
}

TEST_F(SessionTest, LogoutOverwritesTheSessionKeyAndAsksForANewSocket) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        self.Keep(link.ReadShortFrame());
        link.Write(ReplyFrame(0x12, {0xCC, 0x33}));
    });
    auto c = Connected(peer);
    std::atomic<bool> active{true};
    Logout(*c, {nullptr, &active}, SessionRole::Main);
    peer.Join();
    EXPECT_EQ(peer.Received().at(0), Bytes(frames::kLogout.begin(), frames::kLogout.end()));
    EXPECT_NE(c->session.sessionKey, test::kSessionKey);
    EXPECT_FALSE(c->session.connected.load());
    EXPECT_FALSE(c->session.loggedIn.load());
    EXPECT_FALSE(active.load());
    EXPECT_EQ(sink.Count(Notice::RecreateSocket), 1);
    EXPECT_TRUE(sink.Logged("logged out from project 'Alpha'"));
}

TEST_F(SessionTest, TemperatureAndEmptyExternalAddress) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x17, {0xF6}));
        link.ReadShortFrame();
        link.Write(ReplyFrame(0x64, {}));
    });
    auto c = Connected(peer);
    EXPECT_EQ(GetTemperature(*c), -10);
    shared.SetExternalAddress("old");
    EXPECT_TRUE(GetExternalIP(*c));
    EXPECT_EQ(shared.ExternalAddress(), "");
}

TEST_F(SessionTest, KeepAlivePassSendsTheFrameAndStoresTheTemperature) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        self.Keep(link.Read(5));
        self.Keep(link.ReadShortFrame());
        link.Write(ReplyFrame(0x17, {21}));
    });
    auto c = Connected(peer);
    KeepAlivePass(*c);  // not wanted: nothing happens
    BeginLocalWork(*c);
    KeepAlivePass(*c);
    EXPECT_TRUE(EndLocalWork(*c));
    peer.Join();
    EXPECT_EQ(peer.Received().at(0), Bytes(frames::kKeepAlive.begin(), frames::kKeepAlive.end()));
    EXPECT_EQ(peer.Received().at(1), Bytes(frames::kGetTemperature.begin(), frames::kGetTemperature.end()));
    EXPECT_EQ(shared.temperature.load(), 21);
}

}  // namespace
}  // namespace quillet::protocol
