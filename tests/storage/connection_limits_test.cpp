// Hostile peers against a real server: connections that never log in, keep-alive frames instead
// of a login, and password guessing. A real client must get through beside them.

#include "platform/file_system.h"
#include "platform/socket.h"
#include "protocol/connect_to_server.h"
#include "protocol/frames.h"
#include "protocol/session.h"
#include "protocol/upload.h"
#include "services/storage/connection_runner.h"
#include "services/storage/connection_sources.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

class ConnectionLimitsTest : public ServerFixture {
protected:
    // A raw connection from another loopback address than the real client's.
    platform::TcpSocket RawFrom(const std::string& source) {
        platform::TcpSocket s;
        EXPECT_TRUE(s.Create());
        EXPECT_TRUE(s.BindLocal(source));
        EXPECT_TRUE(s.StartConnect("127.0.0.1", server->Port()));
        EXPECT_TRUE(s.WaitConnected(2000));
        return s;
    }
    static bool ClosedWithin(platform::TcpSocket& s, int timeoutMs) {
        bool closed = false;
        (void)ReadRaw(s, 1, timeoutMs, &closed);
        return closed;
    }
    // Waits until the server has closed at least n of sockets (it sends nothing to a connection
    // that has not logged in: one that turns readable has been closed); false when it has not
    // within timeoutMs.
    static bool ClosedAtLeast(std::vector<platform::TcpSocket>& sockets, std::size_t n, int timeoutMs) {
        std::vector<bool> closed(sockets.size(), false);
        std::size_t count = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (count < n && std::chrono::steady_clock::now() < deadline) {
            std::vector<platform::PollRequest> requests;
            std::vector<std::size_t> which;
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                if (closed[i]) continue;
                requests.push_back({&sockets[i], true, false});
                which.push_back(i);
            }
            if (!platform::PollSockets(requests, 50)) continue;
            for (std::size_t k = 0; k < requests.size(); ++k) {
                if ((requests[k].readable || requests[k].failed) && ClosedWithin(sockets[which[k]], 1)) {
                    closed[which[k]] = true;
                    ++count;
                }
            }
        }
        return count >= n;
    }
    bool UploadSucceeds(protocol::ServerConnection& c, const std::string& name) {
        WriteFile(clientRoot / name, "from the real client");
        return protocol::UploadFile(c, {.folder = "RootFolder", .name = name, .time = kWindowsTime, .size = 20}) ==
               protocol::UploadResult::Succeeded;
    }
};

TEST_F(ConnectionLimitsTest, ConnectionsOfOneAddressThatNeverLogInCannotTakeEveryPlace) {
    StartServer();  // eight per address by default
    std::vector<platform::TcpSocket> flood;
    for (int i = 0; i < 12; ++i) flood.push_back(RawFrom("127.0.0.2"));
    int closed = 0;
    for (auto& s : flood) closed += ClosedWithin(s, 300) ? 1 : 0;
    EXPECT_EQ(closed, 4);
    auto c = LoggedIn();
    EXPECT_TRUE(UploadSucceeds(*c, "beside-the-flood.txt"));
}

// Each address keeps within its share, but together they are far more than the sessions' places.
TEST_F(ConnectionLimitsTest, ConnectionsOfManyAddressesThatNeverLogInCannotKeepARealLoginOut) {
    StartServer();  // eight per address by default
    std::vector<platform::TcpSocket> flood;
    for (int a = 1; a <= 25; ++a)
        for (int i = 0; i < 8; ++i) flood.push_back(RawFrom("127.0.2." + std::to_string(a)));
    auto c = LoggedIn();
    EXPECT_TRUE(UploadSucceeds(*c, "beside-the-spread-flood.txt"));
}

// Past their budget the connections that have not logged in push out the oldest of them, never a
// session; a login among them gets in.
TEST_F(ConnectionLimitsTest, ConnectionsThatNeverLogInPushOutTheOldestOfThemButNoSession) {
    ServerConfig config = BaseConfig();
    config.connectionsPerAddress = 1;  // the smallest budget, for all addresses together
    StartServer(config);
    auto early = LoggedIn();
    constexpr int kFlood = 200;
    std::vector<platform::TcpSocket> flood;
    for (int a = 0; a < kFlood; ++a) flood.push_back(RawFrom("127.0." + std::to_string(3 + a / 100) + "." + std::to_string(1 + a % 100)));
    // The server's accept queue is shorter than the flood, so a slow server may still be taking
    // in connections of it after a later one has come: the login waits until all are in, which
    // shows as all but the server's budget of waiting connections (64 at one per address) pushed
    // out.
    constexpr std::size_t kWaitingBudget = 64;
    ASSERT_TRUE(ClosedAtLeast(flood, kFlood - kWaitingBudget, 30000));
    auto late = LoggedIn();
    EXPECT_TRUE(UploadSucceeds(*late, "among-the-flood.txt"));
    EXPECT_TRUE(UploadSucceeds(*early, "before-the-flood.txt"));
    EXPECT_TRUE(ClosedWithin(flood.front(), 2000));
    EXPECT_FALSE(ClosedWithin(flood.back(), 300));
}

TEST_F(ConnectionLimitsTest, KeepAliveFramesDoNotExtendTheTimeToLogIn) {
    ServerConfig config = BaseConfig();
    config.loginDeadlineSeconds = 1;
    StartServer(config);
    // Logged in before the idle connection came: its deadline has passed once that one is closed.
    auto c = LoggedIn();
    auto idle = Raw();
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
        if (!SendRaw(idle, {protocol::frames::kKeepAlive.begin(), protocol::frames::kKeepAlive.end()})) break;
        (void)ReadRaw(idle, 1, 200, &closed);
    }
    EXPECT_TRUE(closed);
    // A session that has logged in is not held to it.
    EXPECT_TRUE(UploadSucceeds(*c, "after-the-deadline.txt"));
}

TEST_F(ConnectionLimitsTest, AConnectionThatGuessesPasswordsIsClosedAfterAFewAndTheRightOneStillWorks) {
    StartServer();
    timing.replyTimeoutMs = protocol::Timing{}.replyTimeoutMs;  // the refusals wait
    auto guesser = Client();
    ASSERT_TRUE(protocol::ConnectToServer(*guesser, *guesser->session.socket, protocol::ProjectLink{},
                                          protocol::SessionRole::Extra));
    guesser->session.connected.store(true);
    int refusals = 0;
    for (int i = 0; i < kMostFailedLogins + 2; ++i) {
        if (!protocol::GetSessionKey(*guesser, protocol::SessionRole::Extra)) break;
        std::string hash;
        guesser->identity.projectName = kProject;
        guesser->identity.userName = "anna";
        guesser->identity.userPassword = "guess" + std::to_string(i);
        guesser->identity.clientName = "PC-1";
        if (protocol::Login(*guesser, hash, protocol::SessionRole::Extra)) break;
        ++refusals;
    }
    EXPECT_EQ(refusals, kMostFailedLogins);
    std::string logText;
    for (const auto& f : log->Files()) logText += ReadFile(f);
    EXPECT_NE(logText.find("closed after " + std::to_string(kMostFailedLogins) + " failed logins"), std::string::npos);
    auto c = LoggedIn();
    EXPECT_TRUE(UploadSucceeds(*c, "after-the-guesses.txt"));
}

// Guessing on many connections at once gains nothing: the pause after a failed login grows per
// address, not per connection, so a burst of wrong logins is answered ever more slowly.
TEST_F(ConnectionLimitsTest, ABurstOfWrongLoginsOnManyConnectionsIsAnsweredEverMoreSlowly) {
    StartServer();
    timing.replyTimeoutMs = 20000;  // the longest pause, and much more on a loaded machine
    constexpr int kBurst = 6;
    std::vector<std::unique_ptr<protocol::ServerConnection>> guessers;
    for (int i = 0; i < kBurst; ++i) {
        guessers.push_back(Client());
        protocol::ServerConnection& g = *guessers.back();
        ASSERT_TRUE(protocol::ConnectToServer(g, *g.session.socket, protocol::ProjectLink{}, protocol::SessionRole::Extra));
        g.session.connected.store(true);
        ASSERT_TRUE(protocol::GetSessionKey(g, protocol::SessionRole::Extra));
        g.identity.projectName = kProject;
        g.identity.userName = "anna";
        g.identity.userPassword = "burst" + std::to_string(i);
        g.identity.clientName = "PC-" + std::to_string(i);
    }
    std::vector<std::chrono::milliseconds> waited(kBurst, std::chrono::milliseconds::max());
    std::vector<std::thread> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.emplace_back([&, i] {
            const auto start = std::chrono::steady_clock::now();
            std::string hash;
            if (!protocol::Login(*guessers[static_cast<std::size_t>(i)], hash, protocol::SessionRole::Extra))
                waited[static_cast<std::size_t>(i)] =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        });
    }
    for (auto& t : burst) t.join();
    std::sort(waited.begin(), waited.end());
    auto least = std::chrono::milliseconds(serverTiming.loginFirstPauseMs);
    for (int i = 0; i < kBurst; ++i) {
        EXPECT_NE(waited[static_cast<std::size_t>(i)], std::chrono::milliseconds::max()) << "refusal " << i;
        EXPECT_GE(waited[static_cast<std::size_t>(i)], least) << "refusal " << i;
        least = std::min(least * 2, std::chrono::milliseconds(serverTiming.loginLongestPauseMs));
    }
    // The right password still gets in at once, and forgets the failures.
    auto c = LoggedIn();
    EXPECT_TRUE(UploadSucceeds(*c, "after-the-burst.txt"));
}

}  // namespace
}  // namespace quillet::storage::test
