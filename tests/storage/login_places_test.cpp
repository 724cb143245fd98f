// Logins of many clients at once: MaxClients counts PCs, not their connections, and a login that
// meets a short rescan of its project waits for it.

#include "server_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillet::storage::test {
namespace {

class LoginPlacesTest : public ServerFixture {
protected:
    struct Pc {
        const char* client;
        const char* user;
        const char* password;
    };
    // A login of the PC on a fresh connection; streams after the first are extra connections,
    // as the fast path opens them.
    bool OpenAs(protocol::ServerConnection& c, const Pc& pc, protocol::SessionRole role) {
        std::string hash;
        return protocol::OpenSession(c, {kProject, "Project1", pc.user, pc.password, pc.client}, protocol::ProjectLink{},
                                     role, hash);
    }
    void LogOut(protocol::ServerConnection& c) {
        protocol::Logout(c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
};

TEST_F(LoginPlacesTest, StreamsOfOnePcTakeOnePlaceAndAFurtherPcIsRefused) {
    ServerConfig config = BaseConfig();
    config.maxClients = 2;
    StartServer(config);
    const Pc pcs[] = {{"PC-A", "anna", "secret"}, {"PC-B", "bob", "bobpw"}};
    constexpr std::size_t kStreams = 4;
    std::vector<std::unique_ptr<protocol::ServerConnection>> connections[std::size(pcs)];
    std::atomic<int> accepted{0};
    {
        std::vector<std::thread> logins;
        for (std::size_t p = 0; p < std::size(pcs); ++p)
            for (std::size_t s = 0; s < kStreams; ++s) {
                connections[p].push_back(Client());
                logins.emplace_back([&, p, s, c = connections[p].back().get()] {
                    const auto role = s == 0 ? protocol::SessionRole::Main : protocol::SessionRole::Extra;
                    if (OpenAs(*c, pcs[p], role)) ++accepted;
                });
            }
        for (auto& t : logins) t.join();
    }
    EXPECT_EQ(accepted.load(), static_cast<int>(std::size(pcs) * kStreams));

    // The same user on another PC is another place.
    const Pc third{"PC-C", "anna", "secret"};
    auto refused = Client();
    EXPECT_FALSE(OpenAs(*refused, third, protocol::SessionRole::Main));
    EXPECT_TRUE(refused->reports.LoginRefusedNoMoreClients());
    EXPECT_TRUE(sink.Logged("Login refused, no more clients"));

    // A PC keeps its place while any of its streams is logged in.
    for (std::size_t s = 0; s + 1 < kStreams; ++s) LogOut(*connections[0][s]);
    auto stillRefused = Client();
    EXPECT_FALSE(OpenAs(*stillRefused, third, protocol::SessionRole::Main));
    EXPECT_TRUE(stillRefused->reports.LoginRefusedNoMoreClients());
    LogOut(*connections[0].back());
    auto admitted = Client();
    EXPECT_TRUE(OpenAs(*admitted, third, protocol::SessionRole::Main));
}

TEST_F(LoginPlacesTest, LoginDuringAShortRescanWaitsAndSucceeds) {
    ServerConfig config = BaseConfig();
    config.rescanLoginWaitMs = kMostRescanLoginWaitMs;
    StartServer(config);
    timing.replyTimeoutMs = 8000;  // the login's answer comes only after the wait
    ASSERT_TRUE(server->Projects().BeginRescan(kProject));
    auto c = Client();
    std::atomic<bool> done{false}, ok{false};
    std::thread login([&] {
        ok = OpenAs(*c, {"PC-A", "anna", "secret"}, protocol::SessionRole::Main);
        done = true;
    });
    bool waiting = false;
    for (int i = 0; i < 300 && !waiting && !done; ++i)
        waiting = PollAfterPause([&] { return server->Projects().LoginsWaiting() == 1; });
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(done.load());
    server->Projects().EndRescan(kProject);
    login.join();
    EXPECT_TRUE(ok.load());
    EXPECT_FALSE(c->reports.LoginRefusedBusy());
}

TEST_F(LoginPlacesTest, LoginDuringALongerRescanIsToldTheRescanRuns) {
    ServerConfig config = BaseConfig();
    config.rescanLoginWaitMs = 100;
    StartServer(config);
    ASSERT_TRUE(server->Projects().BeginRescan(kProject));
    auto c = Client();
    EXPECT_FALSE(OpenAs(*c, {"PC-A", "anna", "secret"}, protocol::SessionRole::Main));
    EXPECT_TRUE(c->reports.LoginRefusedBusy());
    server->Projects().EndRescan(kProject);
    auto after = Client();
    EXPECT_TRUE(OpenAs(*after, {"PC-A", "anna", "secret"}, protocol::SessionRole::Main));
}

}  // namespace
}  // namespace quillet::storage::test
