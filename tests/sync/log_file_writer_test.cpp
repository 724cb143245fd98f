#include "client/sync/log_file_writer.h"

#include "shared/message_table.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillet {
namespace {

using platform::LocalTime;

// A clock the test sets.
class SetClock final : public LocalClock {
public:
    [[nodiscard]] LocalTime Now() const override { return now; }
    LocalTime now{2024, 3, 5, 7, 8, 9};
};

class LogFileWriterTest : public ::testing::Test {
protected:
    LogFileWriterTest() { LoadMessageTable(messages, 0x0409); }
    void SetUp() override { std::filesystem::create_directories(base / "logs"); }

    std::string Logbook() const { return test::TempFolder::Read(writer.LogbookPath(clock.now)); }
    std::string UserLog() const { return test::TempFolder::Read(writer.UserLogPath(clock.now)); }
    bool LogbookExists() const { return std::filesystem::exists(writer.LogbookPath(clock.now)); }
    bool UserLogExists() const { return std::filesystem::exists(writer.UserLogPath(clock.now)); }

    test::TempFolder base;
    MessageTable messages;
    SetClock clock;
    LogFileWriter writer{base.Path(), messages, clock};
};

TEST(LogFileNameTest, NamesCarryTheYearAndTheTwoDigitMonth) {
    const struct {
        int year, month;
        const char* logbook;
        const char* user;
    } cases[] = {
        {2024, 3, "Client Logbook 2024_03.log", "Client User 2024_03.log"},
        {2025, 12, "Client Logbook 2025_12.log", "Client User 2025_12.log"},
        {2030, 1, "Client Logbook 2030_01.log", "Client User 2030_01.log"},
    };
    for (const auto& c : cases) {
        LocalTime time{c.year, c.month, 15, 12, 0, 0};
        EXPECT_EQ(LogFileWriter::LogbookFileName(time), c.logbook);
        EXPECT_EQ(LogFileWriter::UserLogFileName(time), c.user);
    }
}

TEST(LogFileNameTest, TimeStampIsDayMonthTwoDigitYearAndTime) {
    const struct {
        LocalTime time;
        const char* expected;
    } cases[] = {
        {{2024, 3, 5, 7, 8, 9}, "05.03.24 07:08:09"},
        {{2000, 12, 31, 23, 59, 59}, "31.12.00 23:59:59"},
        {{2109, 1, 1, 0, 0, 0}, "01.01.09 00:00:00"},
        {{1999, 10, 10, 10, 10, 60}, "10.10.99 10:10:60"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogFileWriter::TimeStamp(c.time), c.expected);
}

TEST_F(LogFileWriterTest, PathsLieInTheLogsFolderOfTheBase) {
    EXPECT_EQ(writer.LogbookPath(clock.now), base / "logs/Client Logbook 2024_03.log");
    EXPECT_EQ(writer.UserLogPath(clock.now), base / "logs/Client User 2024_03.log");
}

TEST_F(LogFileWriterTest, LineCarriesTimeStampLevelNameAndTextEndedByCarriageReturnAndLineFeed) {
    std::optional<std::string> shown = writer.AddLine({"Disc space low", LogLevel::Warning, false}, LogLevel::Info);
    EXPECT_EQ(shown, "05.03.24 07:08:09 - Warning: Disc space low");
    EXPECT_EQ(Logbook(), "05.03.24 07:08:09 - Warning: Disc space low\r\n");
    EXPECT_FALSE(UserLogExists());
}

TEST_F(LogFileWriterTest, LevelsGoToTheLogbookAndTheWindowByTheirRules) {
    const struct {
        LogLevel level;
        bool alwaysShow;
        LogLevel window;
        bool inLogbook;
        bool shown;
    } cases[] = {
        {LogLevel::Error, false, LogLevel::Error, true, true},
        {LogLevel::Error, false, LogLevel::Info, true, true},
        {LogLevel::Warning, false, LogLevel::Error, true, false},
        {LogLevel::Warning, false, LogLevel::Warning, true, true},
        {LogLevel::Warning, false, LogLevel::Info, true, true},
        {LogLevel::Info, false, LogLevel::Error, false, false},
        {LogLevel::Info, false, LogLevel::Warning, false, false},
        {LogLevel::Info, false, LogLevel::Info, false, true},
        // The always-show rule: file and window whatever the window's level.
        {LogLevel::Info, true, LogLevel::Error, true, true},
        {LogLevel::Info, true, LogLevel::Warning, true, true},
        {LogLevel::Warning, true, LogLevel::Error, true, true},
    };
    const char* const names[] = {"Error", "Warning", "Info"};
    for (const auto& c : cases) {
        const int level = static_cast<int>(c.level);
        SCOPED_TRACE(std::string(names[level]) + (c.alwaysShow ? " always" : "") + " at window " +
                     names[static_cast<int>(c.window)]);
        std::filesystem::remove(writer.LogbookPath(clock.now));
        std::optional<std::string> shown = writer.AddLine({"text", c.level, c.alwaysShow}, c.window);
        const std::string line = std::string("05.03.24 07:08:09 - ") + names[level] + ": text";
        EXPECT_EQ(shown.has_value(), c.shown);
        if (shown) {
            EXPECT_EQ(*shown, line);
        }
        EXPECT_EQ(LogbookExists() ? Logbook() : std::string(), c.inLogbook ? line + "\r\n" : std::string());
    }
}

TEST_F(LogFileWriterTest, LinesAreAppendedToWhatTheFileAlreadyHolds) {
    (void)base.Write("logs/Client Logbook 2024_03.log", "earlier line\r\n");
    (void)writer.AddLine({"one", LogLevel::Error, false}, LogLevel::Warning);
    clock.now.second = 10;
    (void)writer.AddLine({"two", LogLevel::Warning, false}, LogLevel::Warning);
    EXPECT_EQ(Logbook(),
              "earlier line\r\n"
              "05.03.24 07:08:09 - Error: one\r\n"
              "05.03.24 07:08:10 - Warning: two\r\n");
}

TEST_F(LogFileWriterTest, LineAtTheTurnOfTheMonthGoesToTheNewMonthsFile) {
    clock.now = {2024, 1, 31, 23, 59, 59};
    (void)writer.AddLine({"last of January", LogLevel::Error, false}, LogLevel::Warning);
    EXPECT_TRUE(writer.AddUserLine({"deleted a", LogLevel::Info, false}));
    clock.now = {2024, 2, 1, 0, 0, 0};
    (void)writer.AddLine({"first of February", LogLevel::Error, false}, LogLevel::Warning);
    EXPECT_TRUE(writer.AddUserLine({"deleted b", LogLevel::Info, false}));

    EXPECT_EQ(test::TempFolder::Read(base / "logs/Client Logbook 2024_01.log"), "31.01.24 23:59:59 - Error: last of January\r\n");
    EXPECT_EQ(test::TempFolder::Read(base / "logs/Client Logbook 2024_02.log"), "01.02.24 00:00:00 - Error: first of February\r\n");
    EXPECT_EQ(test::TempFolder::Read(base / "logs/Client User 2024_01.log"), "31.01.24 23:59:59 - deleted a\r\n");
    EXPECT_EQ(test::TempFolder::Read(base / "logs/Client User 2024_02.log"), "01.02.24 00:00:00 - deleted b\r\n");
}

TEST_F(LogFileWriterTest, UserLineHasNoLevelAndIsWrittenForEveryLevel) {
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info}) {
        EXPECT_TRUE(writer.AddUserLine({"Deleted local file docs\\old.txt", level, false}));
    }
    const std::string line = "05.03.24 07:08:09 - Deleted local file docs\\old.txt\r\n";
    EXPECT_EQ(UserLog(), line + line + line);
    EXPECT_FALSE(LogbookExists());
}

TEST_F(LogFileWriterTest, ShutdownLineIsAWarningInTheLogbook) {
    EXPECT_TRUE(writer.WriteShutdownLine());
    EXPECT_EQ(Logbook(), "05.03.24 07:08:09 - Warning: Client application terminated\r\n");
    EXPECT_FALSE(UserLogExists());
}

TEST_F(LogFileWriterTest, GermanTableGivesGermanLevelNamesInTheFile) {
    MessageTable german;
    LoadMessageTable(german, 0x0407);
    ASSERT_NE(german[24], messages[24]);
    LogFileWriter germanWriter(base.Path(), german, clock);
    (void)germanWriter.AddLine({"Platz", LogLevel::Warning, false}, LogLevel::Warning);
    EXPECT_TRUE(germanWriter.WriteShutdownLine());
    EXPECT_EQ(Logbook(), "05.03.24 07:08:09 - " + german[24] + ": Platz\r\n" + "05.03.24 07:08:09 - " + german[24] +
                             ": " + german[352] + "\r\n");
}

TEST_F(LogFileWriterTest, MissingLogsFolderLosesTheFileLineButTheWindowStillGetsIt) {
    std::filesystem::remove_all(base / "logs");
    std::optional<std::string> shown = writer.AddLine({"lost", LogLevel::Error, false}, LogLevel::Error);
    EXPECT_EQ(shown, "05.03.24 07:08:09 - Error: lost");
    EXPECT_FALSE(writer.AddUserLine({"lost", LogLevel::Info, false}));
    EXPECT_FALSE(writer.WriteShutdownLine());
    EXPECT_FALSE(std::filesystem::exists(base / "logs"));
}

TEST_F(LogFileWriterTest, ControlCharactersInATextCannotForgeALineOfTheirOwn) {
    const std::string forged = "name\r\n05.03.24 07:08:09 - Error: forged\x1b[2J\x7f";
    std::optional<std::string> shown = writer.AddLine({forged, LogLevel::Warning, false}, LogLevel::Warning);
    EXPECT_TRUE(writer.AddUserLine({forged + "\ttab", LogLevel::Info, false}));
    const std::string text = "name  05.03.24 07:08:09 - Error: forged [2J ";
    EXPECT_EQ(shown, "05.03.24 07:08:09 - Warning: " + text);
    EXPECT_EQ(Logbook(), "05.03.24 07:08:09 - Warning: " + text + "\r\n");
    EXPECT_EQ(UserLog(), "05.03.24 07:08:09 - " + text + "\ttab\r\n");
}

}  // namespace
}  // namespace quillet
