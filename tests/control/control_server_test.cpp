// The control socket served for real: a listener in a folder, connections from this process and
// from a forked child that runs as another user, and the peer's user id as the kernel tells it.

#include "client/control/control_server.h"

#include "platform/forked_process.h"
#include "platform/local_socket.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace quillet::control {
namespace {

constexpr std::uint32_t kNobody = 65534;
constexpr int kWaitMs = 10000;

// Answers every call at once, as the client's loop would, with the request in the text.
void AnswerAtOnce(const std::shared_ptr<ControlCall>& call) {
    call->Answer({ControlResult::Done, "asked " + std::to_string(static_cast<int>(call->Request().command)) + " " +
                                           call->Request().project});
}

class ControlServerTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the control socket is a Unix-domain socket: a Windows client runs without it";
#endif
    }
    std::unique_ptr<ControlServer> Start(ControlServer::Post post = AnswerAtOnce) {
        std::string error;
        auto server = ControlServer::Start(path, std::move(post), ControlServerTiming{}, error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    quillet::test::TempFolder folder;
    const std::string path = folder / kControlSocketName;
};

TEST_F(ControlServerTest, TheOwnerIsAnsweredAndTheSocketIsTheOwnersOnly) {
    auto server = Start();
    ASSERT_TRUE(server);
    const auto mode = std::filesystem::status(path).permissions();
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto reply = AskRunningClient(path, {ControlCommand::Pause, "Demo"}, kWaitMs);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, ControlResult::Done);
    EXPECT_EQ(reply->text, "asked 3 Demo");
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(AskRunningClient(path, {ControlCommand::Status, ""}, kWaitMs).has_value());
}

TEST_F(ControlServerTest, AStaleSocketIsReplacedAndAServedOneOrAnotherFileIsLeftAlone) {
    {
        auto first = Start();
        ASSERT_TRUE(first);
        std::string error;
        EXPECT_FALSE(ControlServer::Start(path, AnswerAtOnce, ControlServerTiming{}, error));
        EXPECT_NE(error.find("serves"), std::string::npos) << error;
    }
    // A socket file whose process has gone (a crash leaves it): made here by a listener whose file
    // is put back after it closed.
    {
        std::string error;
        auto listener = platform::LocalListener::Listen(path, error);
        ASSERT_TRUE(listener) << error;
        std::filesystem::rename(path, path + ".kept");
        listener.reset();
        std::filesystem::rename(path + ".kept", path);
    }
    auto again = Start();
    EXPECT_TRUE(again);
    again.reset();
    folder.Write(kControlSocketName, "not a socket");
    std::string error;
    EXPECT_FALSE(ControlServer::Start(path, AnswerAtOnce, ControlServerTiming{}, error));
    EXPECT_EQ(folder.Read(path), "not a socket");
}

TEST_F(ControlServerTest, AClientThatDoesNotAnswerInTimeIsReportedBusy) {
    ControlServerTiming timing;
    timing.answerWaitMs = 50;
    std::string error;
    std::vector<std::shared_ptr<ControlCall>> kept;  // never answered
    auto server = ControlServer::Start(path, [&kept](const std::shared_ptr<ControlCall>& c) { kept.push_back(c); },
                                       timing, error);
    ASSERT_TRUE(server) << error;
    const auto reply = AskRunningClient(path, {ControlCommand::Status, ""}, kWaitMs);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, ControlResult::Busy);
}

TEST(ControlPeerTest, OnlyThePeerOfTheOwnersUserIdIsServed) {
#ifdef _WIN32
    GTEST_SKIP() << "the control socket is a Unix-domain socket: a Windows client runs without it";
#endif
    const std::uint32_t me = platform::CurrentUserId();
    EXPECT_TRUE(PeerMayControl(me, me));
    EXPECT_FALSE(PeerMayControl(me + 1, me));
    EXPECT_FALSE(PeerMayControl(std::nullopt, me));
    // Root is no exception.
    EXPECT_FALSE(PeerMayControl(0u, 1000u));

    // Over a real socket pair the kernel tells this process's user; served as the owner it is
    // answered, served for another owner it is refused before anything is read.
    for (const bool owner : {true, false}) {
        std::unique_ptr<platform::LocalStream> near, far;
        ASSERT_TRUE(platform::LocalStream::Pair(near, far));
        EXPECT_EQ(far->PeerUserId(), me);
        const std::vector<std::uint8_t> request = EncodeRequest({ControlCommand::SyncNow, ""});
        ASSERT_TRUE(near->SendAll(request.data(), request.size(), kWaitMs));
        bool posted = false;
        ServeConnection(*far, owner ? me : me + 1, ControlServerTiming{}, [&posted](const std::shared_ptr<ControlCall>& c) {
            posted = true;
            AnswerAtOnce(c);
        });
        std::vector<std::uint8_t> header(kReplyHeaderSize);
        ASSERT_TRUE(near->ReceiveExactly(header.data(), header.size(), kWaitMs));
        EXPECT_EQ(static_cast<ControlResult>(header[kControlMagicSize]), owner ? ControlResult::Done : ControlResult::Refused);
        EXPECT_EQ(posted, owner);
    }
}

TEST(ControlPeerTest, ARequestThatDoesNotReadIsAnsweredSoAndNotPassedOn) {
#ifdef _WIN32
    GTEST_SKIP() << "the control socket is a Unix-domain socket: a Windows client runs without it";
#endif
    std::unique_ptr<platform::LocalStream> near, far;
    ASSERT_TRUE(platform::LocalStream::Pair(near, far));
    const std::uint8_t bad[] = {'Q', 'L', 'C', '1', 9, 0, 0};
    ASSERT_TRUE(near->SendAll(bad, sizeof bad, kWaitMs));
    bool posted = false;
    ServeConnection(*far, platform::CurrentUserId(), ControlServerTiming{},
                    [&posted](const std::shared_ptr<ControlCall>&) { posted = true; });
    std::vector<std::uint8_t> header(kReplyHeaderSize);
    ASSERT_TRUE(near->ReceiveExactly(header.data(), header.size(), kWaitMs));
    EXPECT_EQ(static_cast<ControlResult>(header[kControlMagicSize]), ControlResult::BadRequest);
    EXPECT_FALSE(posted);
}

// Another user's process on the socket: only possible to set up as root, which can become that user.
TEST_F(ControlServerTest, AnotherUsersProcessIsRefused) {
    if (platform::CurrentUserId() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    std::vector<std::shared_ptr<ControlCall>> posted;
    auto server = Start([&posted](const std::shared_ptr<ControlCall>& c) {
        posted.push_back(c);
        AnswerAtOnce(c);
    });
    ASSERT_TRUE(server);
    // The mode keeps others out already; opened here so that the user check itself is what refuses.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::all);
    platform::ForkedProcess child;
    ASSERT_TRUE(child.Fork([this] {
        if (!platform::BecomeUser(kNobody) || platform::CurrentUserId() != kNobody) return 10;
        const auto reply = AskRunningClient(path, {ControlCommand::Pause, ""}, kWaitMs);
        if (!reply) return 11;
        return reply->result == ControlResult::Refused ? 0 : 12;
    }));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace quillet::control
