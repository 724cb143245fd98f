// The headless client as a long-running process: signals, the single instance, a password change
// that the server accepts and the configuration keeps.

#include "client/app/client_timings.h"
#include "client/app/headless_shell.h"
#include "client/sync/client_core.h"
#include "client/sync/queued_message_sink.h"
#include "platform/stop_signal.h"
#include "shared/message_table.h"
#include "tests/integration/sync_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

// A shell without windows for a core run in the test's process: it keeps what it is shown.
struct RecordingShell final : sync::ClientShell {
    void ShowLogLine(const std::string& line, LogLevel) override { lines += line + "\n"; }
    void ShowBalloon(const std::string& text, int, BalloonIcon) override { balloons += text + "\n"; }
    void DayChanged() override {}
    std::string lines, balloons;
};

class HeadlessTest : public SyncFixture {
protected:
    std::unique_ptr<platform::ChildProcess> StartHeadless(const ClientSide& side, const std::string& out) {
        WriteClientConfig(side, side.password);
        return platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--headless",
                                              "--short-timing", "--base", side.base},
                                             out);
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // A headless client of A whose first cycle has ended; out receives its output.
    std::unique_ptr<platform::ChildProcess> StartCycled(const std::string& out) {
        auto client = StartHeadless(a, out);
        if (client && !WaitFor(out, CycleDone(), 1)) ADD_FAILURE() << quillet::test::TempFolder::Read(out);
        return client;
    }
    static std::string CycleDone() { return "Scan successful, Project '" + kProject + "'"; }
    // Waits until the output holds part at least count times.
    static bool WaitFor(const std::string& out, const std::string& part, std::size_t count) {
        for (int i = 0; i < 3000; ++i) {
            if (Count(quillet::test::TempFolder::Read(out), part) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(HeadlessTest, SyncNowRunsAnotherCycleAndTerminateShutsDownCleanly) {
    StartServer();
    const std::string out = work / "headless.out";
    auto client = StartCycled(out);
    ASSERT_TRUE(client);
    const std::string done = CycleDone();

    // Nothing changed in the root: only the signal can start this cycle. The file is put in the
    // server's copy, so the cycle it starts has something to fetch.
    Put(ServerRoot(), "now.txt", "sync now", kT1);
    ASSERT_TRUE(client->Send(platform::ChildSignal::User1));
    ASSERT_TRUE(WaitFor(out, done, 2)) << quillet::test::TempFolder::Read(out);
    EXPECT_TRUE(fs::exists(fs::path(a.root) / "now.txt"));

    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    const std::optional<int> status = client->Wait(30000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    const std::string logbook = ReadTree(a.base + "/logs").begin()->second.bytes;
    EXPECT_NE(logbook.find("Warning: Client application terminated\r\n"), std::string::npos) << logbook;
}

// A name the server cannot store stays skipped in every cycle, but is warned about once a run:
// again only when the name changes.
TEST_F(HeadlessTest, ASkippedNameIsWarnedAboutOnceARunAndAgainOnlyUnderItsNewName) {
    StartServer();
    Put(a.root, "c:d.txt", "a drive letter", kT1);
    const std::string out = work / "headless.out";
    auto client = StartCycled(out);
    ASSERT_TRUE(client);
    const auto warning = [](const std::string& name) {
        return "Project '" + kProject + "': '" + name + "' skipped: a name that the server cannot store (the character ':')";
    };
    ASSERT_TRUE(client->Send(platform::ChildSignal::User1));
    ASSERT_TRUE(WaitFor(out, CycleDone(), 2)) << quillet::test::TempFolder::Read(out);
    EXPECT_EQ(Count(quillet::test::TempFolder::Read(out), warning("c:d.txt")), 1u) << quillet::test::TempFolder::Read(out);

    fs::rename(fs::path(a.root) / "c:d.txt", fs::path(a.root) / "e:f.txt");
    ASSERT_TRUE(client->Send(platform::ChildSignal::User1));
    ASSERT_TRUE(WaitFor(out, warning("e:f.txt"), 1)) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(client->Send(platform::ChildSignal::User1));
    const std::size_t cycles = Count(quillet::test::TempFolder::Read(out), CycleDone());
    ASSERT_TRUE(WaitFor(out, CycleDone(), cycles + 1)) << quillet::test::TempFolder::Read(out);
    const std::string output = quillet::test::TempFolder::Read(out);
    EXPECT_EQ(Count(output, warning("e:f.txt")), 1u) << output;
    EXPECT_EQ(Count(output, warning("c:d.txt")), 1u) << output;
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    EXPECT_EQ(client->Wait(30000), std::optional<int>(0));
}

// The interval is an hour (six minutes with the short timing): only the watch of the root can
// start these cycles within the test's wait.
TEST_F(HeadlessTest, AChangeInTheRootStartsACycleWithoutWaitingForTheInterval) {
    StartServer();
    const std::string out = work / "headless.out";
    auto client = StartCycled(out);
    ASSERT_TRUE(client);
    const std::string done = CycleDone();

    fs::create_directories(fs::path(a.root) / "made-later");
    Put(a.root, "made-later/first.txt", "first", kT1);
    ASSERT_TRUE(WaitFor(out, done, 2)) << quillet::test::TempFolder::Read(out);
    EXPECT_TRUE(fs::exists(fs::path(ServerRoot()) / "made-later/first.txt"));

    // The folder made after the start is watched too.
    Put(a.root, "made-later/second.txt", "second", kT1);
    bool arrived = false;
    for (int i = 0; i < 1500 && !arrived; ++i) {
        arrived = fs::exists(fs::path(ServerRoot()) / "made-later/second.txt");
        if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(arrived) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    EXPECT_EQ(client->Wait(30000).value_or(-1), 0);
}

// What a session itself writes into the root wakes the watch, but starts no session of its own:
// the next cycle in the output is the one of the user's change.
TEST_F(HeadlessTest, ACycleDownloadingFilesIsNotFollowedByOneForItsOwnWrites) {
    StartServer();
    const std::string out = work / "headless.out";
    auto client = StartCycled(out);
    ASSERT_TRUE(client);
    const std::string done = CycleDone();
    const std::string started = "Start scanning project '" + kProject + "'";

    Put(b.root, "from-b/one.txt", "one", kT1);
    Put(b.root, "from-b/two.txt", "two", kT1);
    SyncOk(b);
    // The server's news of B's uploads starts A's cycle.
    ASSERT_TRUE(WaitFor(out, done, 2)) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(fs::exists(fs::path(a.root) / "from-b/two.txt"));
    // Long past the settle time of the watch: a cycle for the download's own writes would have
    // begun by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Put(a.root, "mine.txt", "the user's", kT1 + 5);
    ASSERT_TRUE(WaitFor(out, done, 3)) << quillet::test::TempFolder::Read(out);
    EXPECT_TRUE(fs::exists(fs::path(ServerRoot()) / "mine.txt"));
    EXPECT_EQ(Count(quillet::test::TempFolder::Read(out), started), 3u) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    EXPECT_EQ(client->Wait(30000).value_or(-1), 0);
}

TEST_F(HeadlessTest, ASecondClientOnTheSameBaseFolderEndsAtOnce) {
    StartServer();
    const std::string out = work / "first.out";
    auto first = StartHeadless(a, out);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor(out, "Client application starting", 1));
    const RunResult second = RunOnce(a, true);
    EXPECT_EQ(second.exitCode, 3) << second.output;
    EXPECT_TRUE(first->Running());
}

// The headless shell with the core in this process, on a clock the test turns past midnight; the
// vendor web service publishes a newer version.
TEST_F(HeadlessTest, AHeadlessClientChecksForUpdatesAtTheFirstTickAndBacksUpAfterMidnight) {
    WriteClientConfig(a, a.password);
    const app::ClientTimings timings = app::ShortTimings();
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    struct SetClock final : LocalClock {
        platform::LocalTime Now() const override { return now; }
        platform::LocalTime now{2024, 2, 27, 23, 59, 59};  // a Tuesday
    } clock;
    sync::QueuedMessageSink sink;
    const std::string out = work / "maintenance.out";
    std::FILE* file = std::fopen(out.c_str(), "w");
    ASSERT_NE(file, nullptr);
    {
        app::HeadlessShell shell(file);
        const app::HeadlessMaintenance maintenance{
            messages, clock, [](const std::string& path) -> std::optional<std::string> {
                return path == "/helper/getappversion.php" ? std::optional<std::string>("6.22") : std::nullopt;
            }};
        sync::ClientCore core(sync::ClientCoreSetup{site, messages, timings.protocol, timings.sync, timings.core, clock,
                                                    sink, shell, sync::CycleMode::Repeating});
        shell.KeepMaintenance(maintenance, core);
        ASSERT_EQ(core.Start(a.base), sync::StartResult::Running);
        core.OnTick();
        EXPECT_TRUE(fs::is_empty(a.base + "/Backup"));
        clock.now = {2024, 2, 28, 0, 0, 1};
        core.OnTick();
        core.ShutdownClient();
        while (auto m = sink.WaitNext(0)) sync::DispatchMessage(core, *m);
    }
    std::fclose(file);
    const std::string lines = quillet::test::TempFolder::Read(out);
    EXPECT_NE(lines.find("Warning: " + messages[51]), std::string::npos) << lines;
    EXPECT_TRUE(fs::exists(a.base + "/Backup/SettingsBackup_Wed.zip"));
    EXPECT_FALSE(fs::exists(a.base + "/Backup/SettingsBackup_Tue.zip"));
}

// A loop that waits for the cycles (a one-cycle run) is told when one has ended, after the core
// has counted it, instead of finding out at its next tick.
TEST_F(HeadlessTest, ACoreTellsItsLoopWhenACycleHasEndedAndCountedIt) {
    StartServer();
    Put(a.root, "file.txt", "x", kT1);
    WriteClientConfig(a, a.password);
    const app::ClientTimings timings = app::ShortTimings();
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    const SystemLocalClock clock;
    sync::QueuedMessageSink sink;
    RecordingShell shell;
    std::atomic<sync::ClientCore*> observed{nullptr};
    std::atomic<int> calls{0};
    std::atomic<std::size_t> cycledAtCall{0};
    platform::StopSignal ended;
    {
        sync::ClientCore core(sync::ClientCoreSetup{site, messages, timings.protocol, timings.sync, timings.core, clock,
                                                    sink, shell, sync::CycleMode::FirstCycleOnly, [&] {
                                                        if (sync::ClientCore* c = observed.load())
                                                            cycledAtCall.store(c->ProjectsCycled());
                                                        calls.fetch_add(1);
                                                        ended.Set();
                                                    }});
        observed.store(&core);
        ASSERT_EQ(core.Start(a.base), sync::StartResult::Running);
        core.OnTick();
        // No further tick: only the core's call can end this wait early.
        EXPECT_TRUE(ended.WaitFor(60000));
        EXPECT_EQ(cycledAtCall.load(), 1u);
        EXPECT_EQ(calls.load(), 1);
        EXPECT_TRUE(core.AllCyclesSucceeded()) << shell.lines;
        core.ShutdownClient();
        while (auto m = sink.WaitNext(0)) sync::DispatchMessage(core, *m);
    }
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/file.txt"), "x");
}

// The change-password dialog is not part of the headless client: the change is recorded in the
// core directly, as the dialog does, and the core runs its first cycle in this process.
TEST_F(HeadlessTest, APendingPasswordChangeIsSentStoredAndUsedFromThenOn) {
    StartServer();
    Put(a.root, "file.txt", "x", kT1);
    WriteClientConfig(a, a.password);
    const app::ClientTimings timings = app::ShortTimings();
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    const SystemLocalClock clock;
    sync::QueuedMessageSink sink;
    RecordingShell shell;
    {
        sync::ClientCore core(sync::ClientCoreSetup{site, messages, timings.protocol, timings.sync, timings.core, clock,
                                                    sink, shell, sync::CycleMode::FirstCycleOnly});
        ASSERT_EQ(core.Start(a.base), sync::StartResult::Running);
        ASSERT_EQ(core.State().projects.size(), 1u);
        core.State().projects[0]->SetPasswordChange(a.password, "brand-new-pw");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (core.ProjectsCycled() < 1 && std::chrono::steady_clock::now() < deadline) {
            if (auto m = sink.WaitNext(timings.core.tickMs)) sync::DispatchMessage(core, *m);
            else core.OnTick();
        }
        while (auto m = sink.WaitNext(0)) sync::DispatchMessage(core, *m);
        EXPECT_TRUE(core.AllCyclesSucceeded()) << shell.lines;
        EXPECT_FALSE(core.State().projects[0]->IsPasswordChangePending());
        core.ShutdownClient();
    }
    EXPECT_NE(shell.balloons.find("User password has been changed"), std::string::npos) << shell.balloons;
    const std::string config = quillet::test::TempFolder::Read(a.base + "/Config/QuilletClient.xml");
    EXPECT_NE(config.find("<Userpassword>" + EncryptText("brand-new-pw", site) + "</Userpassword>"), std::string::npos)
        << config;
    // The next run logs in with the stored password; the old one is refused.
    const RunResult next = RunOnce(a, true);
    EXPECT_EQ(next.exitCode, 0) << next.output;
    const RunResult old = RunOnce(a);
    EXPECT_EQ(old.exitCode, 1) << old.output;
}

}  // namespace
}  // namespace quillet::integration
