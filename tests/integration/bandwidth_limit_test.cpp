// The client's bandwidth limits with real processes, measured loosely as bytes over time (from
// below only): an upload on the fast path, a download on the plain one, a limit written while the
// client runs and read on SIGHUP, and a stop that ends a throttled transfer.

#include "tests/integration/sync_fixture.h"

#include <chrono>
#include <random>
#include <thread>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;
constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;
using Clock = std::chrono::steady_clock;

class BandwidthLimitTest : public SyncFixture {
protected:
    // Bytes that no packing shrinks, so that the wire carries all of them.
    static std::string Incompressible(std::size_t count) {
        std::mt19937 random(7);
        std::string bytes(count, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        return bytes;
    }
    static double SecondsSince(Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::unique_ptr<platform::ChildProcess> StartResident(const ClientSide& side) {
        WriteClientConfig(side, side.password);
        return platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--headless",
                                              "--short-timing", "--base", side.base},
                                             work / (side.name + ".out"), environment);
    }
    std::string Output(const ClientSide& side) const { return quillet::test::TempFolder::Read(work / (side.name + ".out")); }
    // Waits up to two minutes for the server to hold the file whole.
    bool StoredAtServer(const std::string& name, const std::string& bytes) const {
        const fs::path file = fs::path(ServerRoot()) / name;
        for (int i = 0; i < 6000; ++i) {
            if (fs::exists(file) && fs::file_size(file) == bytes.size() &&
                quillet::test::TempFolder::Read(file.string()) == bytes)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(BandwidthLimitTest, AnUploadOnTheFastPathTakesAsLongAsItsLimitSays) {
    StartServer();
    a.general = {{"MaxUploadKiBps", "512"}};
    const std::string bytes = Incompressible(kTwoMiB);
    Put(a.root, "big.bin", bytes, kT1);
    const Clock::time_point start = Clock::now();
    SyncOk(a);
    // 2 MiB at 512 KiB/s is four seconds; the budget saves up a little before it starts.
    EXPECT_GE(SecondsSince(start), 3.0);
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/big.bin"), bytes);
}

TEST_F(BandwidthLimitTest, ADownloadOnThePlainPathTakesAsLongAsItsLimitSays) {
    serverPeerFeatures = false;
    StartServer();
    const std::string bytes = Incompressible(kTwoMiB);
    Put(a.root, "big.bin", bytes, kT1);
    SyncOk(a);
    b.general = {{"MaxDownloadKiBps", "512"}};
    const Clock::time_point start = Clock::now();
    SyncOk(b);
    EXPECT_GE(SecondsSince(start), 3.0);
    EXPECT_EQ(quillet::test::TempFolder::Read(b.root + "/big.bin"), bytes);
}

TEST_F(BandwidthLimitTest, ALimitWrittenWhileTheClientRunsHoldsAfterSighup) {
    StartServer();
    auto client = StartResident(a);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitForOutput(client, work / (a.name + ".out"), "Info")) << Output(a);

    a.general = {{"MaxUploadKiBps", "512"}};
    WriteClientConfig(a, a.password);
    ASSERT_TRUE(client->Send(platform::ChildSignal::Hangup));
    ASSERT_TRUE(WaitForOutput(client, work / (a.name + ".out"), "Bandwidth limits: upload 512 KiB/s, download none"))
        << Output(a);

    const std::string bytes = Incompressible(kTwoMiB);
    Put(a.root, "big.bin", bytes, kT1);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(client->Send(platform::ChildSignal::User1));  // sync now
    ASSERT_TRUE(StoredAtServer("big.bin", bytes)) << Output(a);
    EXPECT_GE(SecondsSince(start), 3.0);
    EXPECT_TRUE(client->Running()) << "SIGHUP must not end the client";

    a.general = {{"MaxUploadKiBps", "7"}};
    WriteClientConfig(a, a.password);
    ASSERT_TRUE(client->Send(platform::ChildSignal::Hangup));
    EXPECT_TRUE(WaitForOutput(client, work / (a.name + ".out"), "MaxUploadKiBps '7' refused")) << Output(a);
    EXPECT_TRUE(WaitForOutput(client, work / (a.name + ".out"), "Bandwidth limits unchanged: upload 512 KiB/s"))
        << Output(a);
}

TEST_F(BandwidthLimitTest, AStopEndsAThrottledTransfer) {
    StartServer();
    a.general = {{"MaxUploadKiBps", "16"}};  // eight minutes for the file
    Put(a.root, "big.bin", Incompressible(4 * kTwoMiB), kT1);
    auto client = StartResident(a);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitForOutput(client, work / (a.name + ".out"), "Bandwidth limits: upload 16 KiB/s")) << Output(a);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // well into the upload
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    // Far less than the transfer would take; only a client that waits it out fails.
    EXPECT_TRUE(client->Wait(60000).has_value()) << Output(a);
    EXPECT_FALSE(fs::exists(ServerRoot() + "/big.bin"));
}

}  // namespace
}  // namespace quillet::integration
