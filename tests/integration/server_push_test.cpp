// Resident clients told of each other's changes by the server: a file saved at one PC reaches the
// other long before its interval (an hour), and the watch comes back after a server restart.

#include "tests/integration/sync_fixture.h"

#include <chrono>
#include <thread>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ServerPushTest : public SyncFixture {
protected:
    std::unique_ptr<platform::ChildProcess> StartResident(const ClientSide& side) {
        WriteClientConfig(side, side.password);
        return platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--headless",
                                              "--short-timing", "--base", side.base},
                                             work / (side.name + ".out"), environment);
    }
    std::string Output(const ClientSide& side) const { return quillet::test::TempFolder::Read(work / (side.name + ".out")); }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Waits up to 30 s for the condition.
    template <typename Condition>
    static bool Eventually(Condition condition) {
        for (int i = 0; i < 1500; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Watching(std::size_t count) const {
        return Eventually([&] {
            return Count(quillet::test::TempFolder::Read(work / "server.out"), "for changes") >= count;
        });
    }
    bool Arrived(const ClientSide& side, const std::string& path, const std::string& bytes) const {
        return Eventually([&] {
            const fs::path file = fs::path(side.root) / path;
            return fs::exists(file) && quillet::test::TempFolder::Read(file.string()) == bytes;
        });
    }
};

TEST_F(ServerPushTest, AChangeAtOnePcStartsTheOthersCycleAndTheWatchComesBackAfterARestart) {
    StartServer();
    auto first = StartResident(a);
    auto second = StartResident(b);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(Watching(2)) << quillet::test::TempFolder::Read(work / "server.out");

    Put(a.root, "told.txt", "saved at A", kT1);
    EXPECT_TRUE(Arrived(b, "told.txt", "saved at A")) << Output(b);

    StopServer();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // The restarted server writes a fresh output.
    ASSERT_TRUE(Watching(2)) << quillet::test::TempFolder::Read(work / "server.out");
    Put(b.root, "back.txt", "saved at B", kT1 + 10);
    EXPECT_TRUE(Arrived(a, "back.txt", "saved at B")) << Output(a);

    ASSERT_TRUE(first->Send(platform::ChildSignal::Terminate));
    ASSERT_TRUE(second->Send(platform::ChildSignal::Terminate));
    EXPECT_EQ(first->Wait(30000).value_or(-1), 0);
    EXPECT_EQ(second->Wait(30000).value_or(-1), 0);
}

}  // namespace
}  // namespace quillet::integration
