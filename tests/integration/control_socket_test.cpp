// The control socket of a resident headless client, from other QuilletClient processes: the
// status it tells, pause and resume, sync-now, and a confirmation of held deletions.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ControlSocketTest : public SyncFixture {
protected:
    std::unique_ptr<platform::ChildProcess> StartResident(const ClientSide& side, const std::string& out) {
        WriteClientConfig(side, side.password);
        return platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--headless",
                                              "--short-timing", "--base", side.base},
                                             out, environment);
    }
    // Another QuilletClient with these arguments against the side's base folder.
    RunResult Client(const ClientSide& side, std::vector<std::string> arguments) {
        const std::string out = work / (side.name + "-control.out");
        arguments.insert(arguments.begin(), std::string(QUILLET_BIN_DIR) + "/QuilletClient");
        arguments.insert(arguments.end(), {"--base", side.base});
        auto child = platform::ChildProcess::Start(arguments, out, environment);
        RunResult result;
        if (!child) return result;
        result.exitCode = child->Wait(30000).value_or(-1);
        result.output = quillet::test::TempFolder::Read(out);
        return result;
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Waits until the file holds part at least count times.
    static bool WaitFor(const std::string& out, const std::string& part, std::size_t count = 1) {
        for (int i = 0; i < 3000; ++i) {
            if (Count(quillet::test::TempFolder::Read(out), part) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static bool WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static std::string CycleDone() { return "Scan successful, Project '" + kProject + "'"; }
    // Files of 2 MiB that do not pack, so that the plain protocol takes its time over each.
    static void PutUnpackable(const std::string& root, int count) {
        std::uint32_t state = 12345;
        std::string bytes(2 * 1024 * 1024, '\0');
        for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
        for (int i = 0; i < count; ++i) Put(root, "big/f" + std::to_string(i) + ".bin", std::to_string(i) + bytes, kT1);
    }
    static std::size_t FilesIn(const std::string& root) {
        std::size_t n = 0;
        if (fs::exists(root))
            for (const auto& entry : fs::recursive_directory_iterator(root)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
    static bool Says(const RunResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
};

TEST_F(ControlSocketTest, StatusComesFromTheRunningClientAndOtherwiseFromTheStateFile) {
    StartServer();
    Put(ServerRoot(), "one.txt", "1", kT1);
    const std::string out = work / "resident.out";
    auto client = StartResident(a, out);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor(out, CycleDone())) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(fs::exists(a.base + "/QLTControl"));
    EXPECT_EQ(fs::status(a.base + "/QLTControl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Without its state file only the running client can still tell the cycle. The file is
    // written once the cycle is recorded, which may come just after the cycle's log line.
    const std::string stateFile = a.base + "/Config/ClientStatus.txt";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(stateFile); })) << quillet::test::TempFolder::Read(out);
    fs::remove(stateFile);
    const RunResult live = Status(a);
    EXPECT_EQ(live.exitCode, 0) << live.output;
    EXPECT_TRUE(Says(live, "Project '" + kProject + "': all synced, last successful session ")) << live.output;
    EXPECT_TRUE(Says(live, ": success, 0 sent, 1 received, 0 deleted, 0 conflict copies\n")) << live.output;
    EXPECT_TRUE(Says(live, "  since the client started ")) << live.output;

    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    ASSERT_EQ(client->Wait(30000), 0);
    EXPECT_FALSE(fs::exists(a.base + "/QLTControl"));
    // Nobody answers now, and the file says no cycle is recorded.
    const RunResult none = Status(a);
    EXPECT_EQ(none.exitCode, 1) << none.output;
    EXPECT_TRUE(Says(none, "no cycle recorded yet")) << none.output;
    const RunResult noClient = Client(a, {"--sync-now"});
    EXPECT_EQ(noClient.exitCode, 1);
    EXPECT_TRUE(Says(noClient, "no client is running on the base folder")) << noClient.output;
}

TEST_F(ControlSocketTest, APausedProjectStaysPausedUntilResumedAlsoOverARestart) {
    StartServer();
    const std::string out = work / "resident.out";
    auto client = StartResident(a, out);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor(out, CycleDone())) << quillet::test::TempFolder::Read(out);

    const RunResult paused = Client(a, {"--pause"});
    EXPECT_EQ(paused.exitCode, 0) << paused.output;
    EXPECT_TRUE(Says(paused, "synchronisation paused for every project")) << paused.output;
    RunResult status = Status(a);
    EXPECT_EQ(status.exitCode, 0) << status.output;
    EXPECT_TRUE(Says(status, "Project '" + kProject + "': paused\n")) << status.output;
    const RunResult syncNow = Client(a, {"--sync-now"});
    EXPECT_EQ(syncNow.exitCode, 0) << syncNow.output;
    EXPECT_TRUE(Says(syncNow, "left out while paused: '" + kProject + "'")) << syncNow.output;
    EXPECT_EQ(Client(a, {"--pause", "NoSuchProject"}).exitCode, 2);

    // The pause outlasts the client.
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    ASSERT_EQ(client->Wait(30000), 0);
    status = Status(a);
    EXPECT_TRUE(Says(status, "Project '" + kProject + "': paused\n")) << status.output;
    Put(ServerRoot(), "later.txt", "while paused", kT1);
    const std::string again = work / "again.out";
    client = StartResident(a, again);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor(again, "synchronisation paused for project '" + kProject + "'")) << quillet::test::TempFolder::Read(again);

    const RunResult resumed = Client(a, {"--resume", kProject});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
    EXPECT_TRUE(Says(resumed, "synchronisation resumed for project '" + kProject + "'")) << resumed.output;
    // Resuming starts a cycle, which fetches what came meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(fs::path(a.root) / "later.txt"); }))
        << quillet::test::TempFolder::Read(again);
    ASSERT_TRUE(WaitFor(again, CycleDone())) << quillet::test::TempFolder::Read(again);
    status = Status(a);
    EXPECT_TRUE(Says(status, "Project '" + kProject + "': all synced")) << status.output;
}

TEST_F(ControlSocketTest, HeldDeletionsAreConfirmedToTheRunningClient) {
    StartServer();
    PutNumbered(a.root, 0, 20, kT1);
    const std::string out = work / "resident.out";
    auto client = StartResident(a, out);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor(out, CycleDone())) << quillet::test::TempFolder::Read(out);
    for (int i = 0; i < 15; ++i) fs::remove(fs::path(a.root) / NumberedPath(i));
    // The change in the root starts a cycle, whose deletions the guard holds.
    ASSERT_TRUE(WaitFor(out, "15 files would be deleted on the server")) << quillet::test::TempFolder::Read(out);
    RunResult status = Status(a);
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_TRUE(Says(status, "Project '" + kProject + "': error: Project '" + kProject + "': 15 files would be deleted"))
        << status.output;

    // Where one client runs, a second one would be refused: the confirmation reaches the first.
    const RunResult confirmed = RunOnce(a, true, {"--confirm-deletions", kProject});
    EXPECT_EQ(confirmed.exitCode, 0) << confirmed.output;
    EXPECT_TRUE(Says(confirmed, "confirmed, the next session carries it out, project '" + kProject + "'"))
        << confirmed.output;
    EXPECT_TRUE(WaitUntil([&] { return ReadTree(ServerRoot()).size() == 5u; })) << quillet::test::TempFolder::Read(out);
    EXPECT_EQ(Client(a, {"--confirm-empty", "NoSuchProject"}).exitCode, 2);
}

TEST_F(ControlSocketTest, ALongSessionTellsItsProgressOnStandardOutput) {
    // The plain protocol moves one file after the other, in blocks: files that do not pack make a
    // session of some length.
    serverPeerFeatures = false;
    StartServer();
    const std::string out = work / "resident.out";
    a.general.push_back({"LogLevel", "Warning"});
    auto client = StartResident(a, out);
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor(out, "Client application starting")) << quillet::test::TempFolder::Read(out);
    PutUnpackable(a.root, 24);
    ASSERT_TRUE(WaitUntil([&] { return FilesIn(ServerRoot()) == 24u; })) << quillet::test::TempFolder::Read(out);
    const std::string text = quillet::test::TempFolder::Read(out);
    EXPECT_TRUE(std::regex_search(text, std::regex("Info: Project '" + kProject + "': .*[0-9]+ files left \\([0-9.]+ [KMG]?B\\)")))
        << text;
}

TEST_F(ControlSocketTest, APauseEndsARunningSessionAfterTheFilesUnderWayAndResumeFinishesIt) {
    serverPeerFeatures = false;
    StartServer();
    // All there before the client starts: its first session has them all to send.
    constexpr int kFiles = 60;
    PutUnpackable(a.root, kFiles);
    const std::string out = work / "resident.out";
    auto client = StartResident(a, out);
    ASSERT_TRUE(client);
    // The session is under way once the running client tells files left.
    ASSERT_TRUE(WaitUntil([&] { return Says(Status(a), " files left ("); })) << quillet::test::TempFolder::Read(out);
    const RunResult paused = Client(a, {"--pause", kProject});
    ASSERT_EQ(paused.exitCode, 0) << paused.output;
    RunResult status;
    ASSERT_TRUE(WaitUntil([&] {
        status = Status(a);
        return Says(status, ": ended early by the pause, ");
    })) << status.output << quillet::test::TempFolder::Read(out);
    EXPECT_TRUE(Says(status, "Project '" + kProject + "': paused\n")) << status.output;
    EXPECT_EQ(status.exitCode, 0) << status.output;  // a pause is no error
    EXPECT_LT(FilesIn(ServerRoot()), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(Count(quillet::test::TempFolder::Read(out), "Scan failed"), 0u) << quillet::test::TempFolder::Read(out);

    ASSERT_EQ(Client(a, {"--resume"}).exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(ServerRoot()) == static_cast<std::size_t>(kFiles); }))
        << quillet::test::TempFolder::Read(out);
}

}  // namespace
}  // namespace quillet::integration
