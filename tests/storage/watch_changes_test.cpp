// The watch of changes against a real server: another PC's upload is told at once, the PC's own
// are not, and a PC that watches still gets the project's current hash at its next login.

#include "platform/stop_signal.h"
#include "platform/wake_event.h"
#include "protocol/peer_features.h"
#include "protocol/push_watch.h"
#include "protocol/upload.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

class WatchChangesTest : public ServerFixture {
protected:
    std::unique_ptr<protocol::ServerConnection> Fast(const std::string& user, const std::string& password,
                                                     std::string* hash = nullptr) {
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, user, password, hash));
        return c;
    }
    bool Upload(protocol::ServerConnection& c, const std::string& name, const std::string& content) {
        WriteFile(clientRoot / name, content);
        return protocol::UploadFile(c, {.folder = "RootFolder", .name = name, .time = kWindowsTime,
                                        .size = static_cast<std::int64_t>(content.size())}) ==
               protocol::UploadResult::Succeeded;
    }
    // The next frame of the watch within a generous bound; news holds a Changed one's body.
    protocol::PushWatch::Event Next(protocol::PushWatch& watch, protocol::push::ChangeNews& news) {
        return watch.Wait(10000, *never, news);
    }
    std::optional<platform::WakeEvent> never = platform::WakeEvent::Create();
};

TEST_F(WatchChangesTest, AnotherPcsChangesAreToldAndThePcsOwnAreNot) {
    StartServer();
    auto watching = Fast("anna", "secret");
    protocol::PushWatch watch;
    ASSERT_TRUE(watch.Open(*watching));

    auto own = Fast("anna", "secret");  // a further connection of the same PC
    ASSERT_TRUE(Upload(*own, "own.txt", "by the watching PC"));
    auto other = Fast("bob", "bobpw");
    ASSERT_TRUE(Upload(*other, "other.txt", "by another PC"));

    protocol::push::ChangeNews news;
    ASSERT_EQ(Next(watch, news), protocol::PushWatch::Event::Changed);
    EXPECT_EQ(news.changes, 1u);  // bob's upload only
    EXPECT_LE(news.spreadMs, protocol::push::kMostSpreadMs);
    // The watch is alive and answers.
    ASSERT_TRUE(watch.SendStillThere());
    EXPECT_EQ(Next(watch, news), protocol::PushWatch::Event::Answered);
}

TEST_F(WatchChangesTest, AWatchingPcsNextLoginGetsTheCurrentHash) {
    StartServer();
    std::string before;
    auto watching = Fast("anna", "secret", &before);
    protocol::PushWatch watch;
    ASSERT_TRUE(watch.Open(*watching));
    auto other = Fast("bob", "bobpw");
    ASSERT_TRUE(Upload(*other, "new.txt", "changes the hash"));
    protocol::push::ChangeNews news;
    ASSERT_EQ(Next(watch, news), protocol::PushWatch::Event::Changed);

    std::string after, seenByOther;
    auto again = Fast("anna", "secret", &after);
    auto fresh = Fast("bob", "bobpw", &seenByOther);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, seenByOther);
}

TEST_F(WatchChangesTest, APlainClientIsNotOfferedAWatch) {
    StartServer();
    auto plain = LoggedIn();
    EXPECT_FALSE(protocol::PushWatch::Offered(*plain));
    protocol::PushWatch watch;
    EXPECT_FALSE(watch.Open(*plain));
}

}  // namespace
}  // namespace quillet::storage::test
