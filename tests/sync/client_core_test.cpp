// The client core without a server: start-up, the first tick without projects, a second client
// on the same base folder, the log files and the handlers that need no connection.

#include "client/sync/base_folder.h"
#include "client/sync/client_core.h"
#include "client/sync/queued_message_sink.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillet::sync {
namespace {

class RecordingShell final : public ClientShell {
public:
    void ShowLogLine(const std::string& line, LogLevel) override { lines.push_back(line); }
    void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) override {
        balloons.push_back(text + (icon == BalloonIcon::Error ? " [error]" : " [info]") + " " +
                           std::to_string(seconds) + "s");
    }
    void DayChanged() override { ++dayChanges; }
    [[nodiscard]] bool Saw(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::string> balloons;
    int dayChanges = 0;
};

class FixedClock final : public LocalClock {
public:
    [[nodiscard]] platform::LocalTime Now() const override { return {2025, 2, 3, 4, 5, 6}; }
};

class ClientCoreTest : public ::testing::Test {
protected:
    ClientCoreTest() : site(SiteSettings::BuiltIn()) {
        LoadMessageTable(messages, 0x0409);
        coreTiming.shutdownPauseMs = 0;
    }
    std::unique_ptr<ClientCore> MakeCore(RecordingShell& s) {
        return std::make_unique<ClientCore>(ClientCoreSetup{site, messages, protocolTiming, syncTiming, coreTiming,
                                                            clock, sink, s, CycleMode::Repeating});
    }
    std::string Logbook() const { return test::TempFolder::Read(base / "logs/Client Logbook 2025_02.log"); }

    protocol::Timing protocolTiming;
    SyncTiming syncTiming;
    CoreTiming coreTiming;
    SiteSettings site;
    MessageTable messages;
    FixedClock clock;
    QueuedMessageSink sink;
    RecordingShell shell;
    test::TempFolder base;
};

TEST_F(ClientCoreTest, StartMakesTheFoldersAndWritesTheStartLineToTheLogbook) {
    auto c = MakeCore(shell);
    ASSERT_EQ(c->Start(base.Path()), StartResult::Running);
    for (const char* folder : {"logs", "Config", "Temp", "Backup"})
        EXPECT_TRUE(std::filesystem::is_directory(base / folder)) << folder;
    EXPECT_TRUE(shell.Saw("Info: Client application starting - V6.21"));
    EXPECT_NE(Logbook().find("03.02.25 04:05:06 - Info: Client application starting - V6.21\r\n"), std::string::npos)
        << Logbook();
}

TEST_F(ClientCoreTest, WithoutConfigurationTheFirstTickReportsNoValidProjects) {
    auto c = MakeCore(shell);
    ASSERT_EQ(c->Start(base.Path()), StartResult::Running);
    c->OnTick();
    EXPECT_TRUE(c->ProjectsStarted());
    EXPECT_EQ(c->StartedProjectCount(), 0u);
    EXPECT_TRUE(shell.Saw("Error: No valid projects found"));
    // Whether balloons are shown at all is the shell's decision (the configuration switches them).
    EXPECT_EQ(shell.balloons, (std::vector<std::string>{"Unable to read configuration! [error] 10s",
                                                       "Client application starting [info] 3s",
                                                       "No valid projects found [error] 10s"}));
}

TEST_F(ClientCoreTest, ASecondClientOnTheSameBaseFolderDoesNotStart) {
    auto first = MakeCore(shell);
    ASSERT_EQ(first->Start(base.Path()), StartResult::Running);
    RecordingShell otherShell;
    auto second = MakeCore(otherShell);
    EXPECT_EQ(second->Start(base.Path()), StartResult::SecondInstance);
    EXPECT_TRUE(otherShell.lines.empty());
    first.reset();
    auto third = MakeCore(otherShell);
    EXPECT_EQ(third->Start(base.Path()), StartResult::Running);
}

TEST_F(ClientCoreTest, ShutdownWritesTheLastLineAndClearsTheZipFilesOfTemp) {
    auto c = MakeCore(shell);
    ASSERT_EQ(c->Start(base.Path()), StartResult::Running);
    base.Write("Temp/left.zip", "zip");
    base.Write("Temp/other.dat", "dat");
    c->ShutdownClient();
    EXPECT_NE(Logbook().find(" - Warning: Client application terminated\r\n"), std::string::npos) << Logbook();
    EXPECT_FALSE(std::filesystem::exists(base / "Temp/left.zip"));
    EXPECT_TRUE(std::filesystem::exists(base / "Temp/other.dat"));
}

TEST_F(ClientCoreTest, LinesPostedAfterShutdownAreDropped) {
    auto c = MakeCore(shell);
    ASSERT_EQ(c->Start(base.Path()), StartResult::Running);
    sink.PostLogLine({"before", protocol::LogLevel::Error});
    sink.PostUserLogLine({"deleted before", protocol::LogLevel::Information});
    while (auto m = sink.WaitNext(0)) DispatchMessage(*c, *m);
    c->ShutdownClient();
    sink.PostLogLine({"after", protocol::LogLevel::Error});
    sink.PostUserLogLine({"deleted after", protocol::LogLevel::Information});
    while (auto m = sink.WaitNext(0)) DispatchMessage(*c, *m);
    EXPECT_NE(Logbook().find("Error: before"), std::string::npos);
    EXPECT_EQ(Logbook().find("after"), std::string::npos);
    const std::string user = test::TempFolder::Read(base / "logs/Client User 2025_02.log");
    EXPECT_EQ(user, "03.02.25 04:05:06 - deleted before\r\n");
}

TEST_F(ClientCoreTest, TempCleanUpRemovesFilesButNotFolders) {
    ASSERT_TRUE(CreateClientFolders(base.Path()));
    base.Write("Temp/a.zip", "1");
    base.Write("Temp/b.dat", "2");
    std::filesystem::create_directories(base / "Temp/sub");
    CleanTempFolder(base.Path(), TempCleaning::ZipFilesOnly);
    EXPECT_FALSE(std::filesystem::exists(base / "Temp/a.zip"));
    EXPECT_TRUE(std::filesystem::exists(base / "Temp/b.dat"));
    CleanTempFolder(base.Path(), TempCleaning::AllFiles);
    EXPECT_FALSE(std::filesystem::exists(base / "Temp/b.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(base / "Temp/sub"));
}

}  // namespace
}  // namespace quillet::sync
