// Resident clients told of each other's changes by the server: a file saved at one PC reaches the
// other long before its interval (an hour), the watch comes back after a server restart, and a
// few PCs told of one change at once all fetch it.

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

TEST_F(ServerPushTest, EveryPcOfAFewToldOfOneChangeAtOnceFetchesIt) {
    StartServer();
    // Two more PCs of the same users, each from an address of its own as PCs of an office are.
    ClientSide c{"PC-C", work / "c-base", work / "c-root", a.user, a.password, {}, {}, {{"SourceAddress", "127.0.0.31"}}};
    ClientSide d{"PC-D", work / "d-base", work / "d-root", b.user, b.password, {}, {}, {{"SourceAddress", "127.0.0.32"}}};
    a.general = {{"SourceAddress", "127.0.0.33"}};
    b.general = {{"SourceAddress", "127.0.0.34"}};
    const ClientSide* pcs[] = {&a, &b, &c, &d};
    std::vector<std::unique_ptr<platform::ChildProcess>> residents;
    for (const ClientSide* pc : pcs) {
        fs::create_directories(pc->root);
        residents.push_back(StartResident(*pc));
        ASSERT_TRUE(residents.back());
    }
    ASSERT_TRUE(Watching(std::size(pcs))) << quillet::test::TempFolder::Read(work / "server.out");

    Put(a.root, "herd.txt", "saved at A", kT1);
    for (const ClientSide* pc : {&b, &c, &d}) EXPECT_TRUE(Arrived(*pc, "herd.txt", "saved at A")) << Output(*pc);
    Put(d.root, "again.txt", "saved at D", kT1 + 10);
    for (const ClientSide* pc : {&a, &b, &c}) EXPECT_TRUE(Arrived(*pc, "again.txt", "saved at D")) << Output(*pc);
    const std::string log = quillet::test::TempFolder::Read(work / "server.out");
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;

    for (auto& resident : residents) ASSERT_TRUE(resident->Send(platform::ChildSignal::Terminate));
    for (auto& resident : residents) EXPECT_EQ(resident->Wait(30000).value_or(-1), 0);
}

}  // namespace
}  // namespace quillet::integration
