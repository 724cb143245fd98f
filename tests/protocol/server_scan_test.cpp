#include "protocol/server_scan.h"
#include "protocol/socket_class.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::protocol {
namespace {

using test::Notice;
using test::Bytes;
using test::PeerLink;
using test::ScriptedPeer;

using ScanCommand = std::function<bool(ServerConnection&)>;

const ScanCommand kRescan = [](ServerConnection& c) { return RescanServer(c); };
const ScanCommand kRescanDone = [](ServerConnection& c) { return RescanServerDone(c); };
const ScanCommand kPrepareXml = [](ServerConnection& c) { return PrepareXMLFile(c); };

class ServerScanTest : public test::ProtocolFixture {};

TEST_F(ServerScanTest, ScanCommandsSendTheirFramesAndReadTheirAnswers) {
    struct Case {
        const char* name;
        ScanCommand command;
        Bytes request;
        std::uint8_t a, b;  // the reply data
        bool result;
        std::vector<std::string> logs;
        LogLevel level;  // of the log line, when there is one
        int balloons;
    } cases[] = {
        {"rescan started", kRescan, {0xAA, 0x55, 0x15, 0x02, 0xCC, 0xAA, 0x8E}, 0x55, 0x33, true,
         {"New scan started on server for project 'Alpha'"}, LogLevel::Information, 0},
        {"rescan refused", kRescan, {0xAA, 0x55, 0x15, 0x02, 0xCC, 0xAA, 0x8E}, 0xCC, 0xCC, false,
         {"Server rescan failed for project 'Alpha'"}, LogLevel::Warning, 0},
        {"rescan done", kRescanDone, {0xAA, 0x55, 0x16, 0x02, 0xCC, 0xAA, 0x8D}, 0xCC, 0xCC, true, {}, LogLevel::Information, 0},
        // Polled: "not yet" is silent.
        {"rescan not done", kRescanDone, {0xAA, 0x55, 0x16, 0x02, 0xCC, 0xAA, 0x8D}, 0x55, 0x33, false,
         {}, LogLevel::Information, 0},
        {"XML prepared", kPrepareXml, {0xAA, 0x55, 0x20, 0x00, 0xDF}, 0x55, 0x33, true,
         {"preparing server XML result file"}, LogLevel::Information, 0},
        {"XML not prepared", kPrepareXml, {0xAA, 0x55, 0x20, 0x00, 0xDF}, 0xCC, 0xCC, false,
         {"preparing server XML result file failed!"}, LogLevel::Warning, 1},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer& self) {
            self.Keep(link.ReadShortFrame());
            link.Write(test::Status(k.request[2], k.a, k.b));
            if (!link.Quiet(100)) self.Note("a second request");
        });
        auto c = Connected(peer);
        c->notices = &local;
        EXPECT_EQ(k.command(*c), k.result) << k.name;
        peer.Join();
        EXPECT_TRUE(peer.Notes().empty()) << k.name;
        EXPECT_EQ(peer.Received(), std::vector<Bytes>{k.request}) << k.name;
        EXPECT_EQ(local.Logs(), k.logs) << k.name;
        for (const auto& p : local.All())
            if (p.message == Notice::LogLine) {
                EXPECT_EQ(p.level, k.level) << k.name;
            }
        EXPECT_EQ(local.Count(Notice::Error), k.balloons) << k.name;
    }
}

TEST_F(ServerScanTest, AClosedPeerFailsEveryScanCommandAndIsSeenAsClosed) {
    struct Case {
        const char* name;
        ScanCommand command;
        const char* log;  // the command's own failure line, or ""
    } cases[] = {
        {"rescan", kRescan, "Server rescan failed for project 'Alpha'"},
        {"rescan done", kRescanDone, ""},
        {"prepare XML", kPrepareXml, "preparing server XML result file failed!"},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) { link.Close(); });
        auto c = Connected(peer);
        c->notices = &local;
        peer.Join();
        EXPECT_FALSE(k.command(*c)) << k.name;
        // What a polling caller checks to stop at once instead of polling for an hour.
        EXPECT_TRUE(c->session.socket->PeerHasClosed()) << k.name;
        if (*k.log != '\0') {
            EXPECT_TRUE(local.Logged(k.log)) << k.name;
        }
        else EXPECT_TRUE(local.Logs().empty()) << k.name;
    }
}

TEST_F(ServerScanTest, ScanCommandsOutsideTheirSessionStateSendNothing) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        if (!link.Quiet(300)) self.Note("a frame was sent");
    });
    auto c = Connected(peer);
    c->session.loggedIn.store(false);
    EXPECT_FALSE(RescanServer(*c));
    EXPECT_FALSE(RescanServerDone(*c));
    c->session.connected.store(false);
    EXPECT_FALSE(PrepareXMLFile(*c));
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
}

}  // namespace
}  // namespace quillet::protocol
