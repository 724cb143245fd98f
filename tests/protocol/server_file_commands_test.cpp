#include "protocol/server_file_commands.h"
#include "protocol/server_scan.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

using test::Notice;
using test::Bytes;
using test::PeerLink;
using test::ScriptedPeer;

class ServerFileCommandsTest : public test::ProtocolFixture {};

TEST_F(ServerFileCommandsTest, DeletionRepliesAreDeletedHandledOrFailed) {
    struct Case {
        std::uint8_t a, b;
        bool result;
        const char* log;
        int balloons;
    } cases[] = {
        {0x55, 0x33, true, "file on server deleted from project 'Alpha': Docs\\a.txt", 0},
        {0xAA, 0xAA, true, "Deleting server file: 'Docs\\a.txt' - No write access", 0},
        {0xCC, 0xCC, false, "file on server deleted from project 'Alpha': 'Docs\\a.txt' failed", 1},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer& self) {
            self.Keep(link.ReadRequest());
            link.Write(test::Status(0x34, k.a, k.b));
        });
        auto c = Connected(peer);
        c->notices = &local;
        EXPECT_EQ(DeleteServerFile(*c, "Docs", "a.txt"), k.result) << k.log;
        peer.Join();
        EXPECT_EQ(local.Logs(), std::vector<std::string>{k.log});
        EXPECT_EQ(local.Count(Notice::Error), k.balloons) << k.log;
        const Bytes frame = peer.Received().at(0);
        ASSERT_EQ(frame.size(), kLongFrameSize);
        EXPECT_EQ(frame[3], ((frame[4] << 8) | frame[5]) & 0xFF);
        const Bytes body = test::LongFrameBody(test::kSessionKey, frame, 3 + 9);
        EXPECT_EQ(body, (Bytes{4, 5, 9, 'D', 'o', 'c', 's', 'a', '.', 't', 'x', 't'}));
    }
}

TEST_F(ServerFileCommandsTest, AChangedPasswordIsAnnouncedAndStoredWithoutShowingIt) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        self.Keep(link.ReadShortFrame());
        link.Write(test::Status(0x41, 0x55, 0x33));
    });
    auto c = Connected(peer);
    EXPECT_TRUE(ChangeUserPassword(*c, "old-secret", "new-secret", "anna", "Alpha", {}));
    peer.Join();
    const auto posted = sink.All();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].text, "Change password, Project 'Alpha', User name, anna");
    EXPECT_EQ(posted[1].message, Notice::PasswordChanged);
    EXPECT_EQ(posted[2].message, Notice::StorePassword);
    for (const auto& p : posted) EXPECT_EQ(p.text.find("secret"), std::string::npos);
    const Bytes frame = peer.Received().at(0);
    const std::string text = "old-secretnew-secretannaAlpha";
    const Bytes body = test::Unseal(test::kSessionKey, frame.data() + 4, frame[3], 5 + text.size());
    ASSERT_EQ(body.size(), 5 + text.size());
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 5), (Bytes{10, 10, 4, 5, static_cast<std::uint8_t>(text.size())}));
    EXPECT_EQ(std::string(body.begin() + 5, body.end()), text);
}

TEST_F(ServerFileCommandsTest, DiscSpaceFallsBackToAHundredWithoutAnAnswer) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.ReadShortFrame();
        link.Write(test::ReplyFrame(0x05, {42}));
        link.ReadShortFrame();
        link.ReadShortFrame();
    });
    auto c = Connected(peer);
    EXPECT_EQ(GetDiscSpace(*c), 42);
    EXPECT_EQ(GetDiscSpace(*c), 100);
}

}  // namespace
}  // namespace quillet::protocol
