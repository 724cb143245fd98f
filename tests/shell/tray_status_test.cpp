// The tray's state and tooltip.

#include "client/shell/tray_status.h"
#include "shared/message_table.h"

#include <gtest/gtest.h>

namespace quillet::shell {
namespace {

MessageTable Messages(std::uint16_t language) {
    MessageTable table;
    LoadMessageTable(table, language);
    return table;
}

TEST(TrayStatusTest, SessionShowsItsLatestLineAndEndsIdle) {
    const MessageTable messages = Messages(0x0409);
    TrayStatus status;
    EXPECT_EQ(status.State(), TrayState::Idle);
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client");
    status.OnLogLine(LogLevel::Info, "before the session");
    status.OnSyncRunning(true);
    EXPECT_EQ(status.State(), TrayState::Syncing);
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client: Synchronising");
    status.OnLogLine(LogLevel::Info, "Download a.txt");
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client: Synchronising - Download a.txt");
    status.OnSyncRunning(false);
    EXPECT_EQ(status.State(), TrayState::Idle);
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client");
}

TEST(TrayStatusTest, ErrorStaysUntilTheNextSessionBegins) {
    const MessageTable messages = Messages(0x0407);
    TrayStatus status;
    status.OnSyncRunning(true);
    status.OnLogLine(LogLevel::Error, "Login failed");
    status.OnLogLine(LogLevel::Info, "later line");
    status.OnSyncRunning(false);
    EXPECT_EQ(status.State(), TrayState::Error);
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client: Fehler - Login failed");
    status.OnSyncRunning(true);
    EXPECT_EQ(status.State(), TrayState::Syncing);
    status.OnSyncRunning(false);
    EXPECT_EQ(status.State(), TrayState::Idle);
}

TEST(TrayStatusTest, EveryFailedCycleShowsTheErrorWithTheWarningThatSaysWhy) {
    const MessageTable messages = Messages(0x0409);
    const struct {
        const char* reason;
        LogLevel level;
    } cycles[] = {
        {"unable to connect to server (127.0.0.1 port 50000: connection refused)", LogLevel::Warning},
        {"Network: unable to login (check the user name, the password and the global key)", LogLevel::Warning},
        {"cannot open root folder: '/home/anna/Office' (the folder does not exist)", LogLevel::Error},
        {"'RootFolder\\big.bin' - Not enough disk space on server", LogLevel::Error},
    };
    for (const auto& cycle : cycles) {
        SCOPED_TRACE(cycle.reason);
        TrayStatus status;
        status.OnSyncRunning(true);
        status.OnLogLine(cycle.level, cycle.reason);
        status.OnLogLine(LogLevel::Info, "Logged out");
        status.OnSyncRunning(false);
        status.OnCycleFailed();
        EXPECT_EQ(status.State(), TrayState::Error);
        EXPECT_EQ(status.Detail(), cycle.reason);
        // A later session that goes well clears it.
        status.OnSyncRunning(true);
        status.OnSyncRunning(false);
        EXPECT_EQ(status.State(), TrayState::Idle);
    }
    // A cycle that succeeded with a warning (a locked file skipped) is no error.
    TrayStatus status;
    status.OnSyncRunning(true);
    status.OnLogLine(LogLevel::Warning, "file locked");
    status.OnSyncRunning(false);
    EXPECT_EQ(status.State(), TrayState::Idle);
}

TEST(TrayStatusTest, TooltipIsCutTo63UnitsWithoutSplittingACharacter) {
    const MessageTable messages = Messages(0x0409);
    TrayStatus status;
    status.OnSyncRunning(true);
    status.OnLogLine(LogLevel::Info, std::string(40, 'x') + "\xC3\xA4\xC3\xA4" + std::string(40, 'y'));
    const std::string tooltip = status.Tooltip("Quillet - Client", messages);
    // 34 units of prefix, 28 of the line, the ellipsis: 63 units, 65 bytes.
    EXPECT_EQ(tooltip, "Quillet - Client: Synchronising - " + std::string(28, 'x') + "\xE2\x80\xA6");
    // Near the limit a word ends: the cut is made there.
    status.OnLogLine(LogLevel::Info, "Project 'Office', Preparing file: RootFolder\\quarterly-report.pdf");
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages),
              "Quillet - Client: Synchronising - Project 'Office', Preparing\xE2\x80\xA6");
    EXPECT_EQ(CutToUtf16Units("ab\xC3\xA4", 3), "ab\xC3\xA4");
    EXPECT_EQ(CutToUtf16Units("ab\xC3\xA4", 2), "ab");
    // A character beyond the BMP takes two units and is never cut in half.
    EXPECT_EQ(CutToUtf16Units("a\xF0\x9F\x98\x80", 2), "a");
    EXPECT_EQ(CutToUtf16Units("a\xF0\x9F\x98\x80", 3), "a\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quillet::shell
