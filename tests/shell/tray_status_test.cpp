// The tray's state and tooltip.

#include "client/shell/shell_texts.h"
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

protocol::TransferProgress Transfer(const std::string& name, protocol::TransferWay way, int slot, std::int64_t done,
                                    std::int64_t total, bool finished = false) {
    return protocol::TransferProgress{name, way, slot, done, total, finished};
}

TEST(TrayStatusTest, ARunningTransferShowsItsFileAndHowFarItHasComeCutAtTheNamesStart) {
    const MessageTable messages = Messages(0x0409);
    const std::string head = "Quillet - Client: Synchronising - ";
    constexpr std::int64_t kMiB = 1024 * 1024;
    using protocol::TransferWay;
    const struct {
        protocol::TransferProgress progress;
        std::string tooltip;
    } cases[] = {
        {Transfer("report.pdf", TransferWay::Upload, 0, 0, 4000), head + "\xE2\x86\x91 report.pdf"},
        {Transfer("holiday.mkv", TransferWay::Upload, 1, 45 * kMiB, 100 * kMiB), head + "\xE2\x86\x91 holiday.mkv 45 %"},
        {Transfer("holiday.mkv", TransferWay::Download, 2, 34 * kMiB + 5, -1), head + "\xE2\x86\x93 holiday.mkv 34 MB"},
        // 63 units: the name loses its start, its end and the amount stay.
        {Transfer("2026-12-24 family holiday at the seaside.mkv", TransferWay::Upload, 1, 7, 100),
         head + "\xE2\x86\x91 \xE2\x80\xA6" "day at the seaside.mkv 7 %"},
        {Transfer("\xC3\xBC" "bersicht-\xC3\xA4\xC3\xB6\xC3\xBC-" + std::string(30, 'x') + ".ods", TransferWay::Download, 0, 0, -1),
         head + "\xE2\x86\x93 \xE2\x80\xA6" + std::string(22, 'x') + ".ods"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress.name);
        TrayStatus status;
        status.OnSyncRunning(true);
        status.OnLogLine(LogLevel::Info, "an earlier line");
        status.OnTransferProgress(c.progress);
        const std::string tooltip = status.Tooltip("Quillet - Client", messages);
        EXPECT_EQ(tooltip, c.tooltip);
        EXPECT_LE(Utf16Units(tooltip), kTooltipLength);
        // Its end gives the tooltip back to the latest line.
        protocol::TransferProgress end = c.progress;
        end.finished = true;
        status.OnTransferProgress(end);
        EXPECT_EQ(status.Tooltip("Quillet - Client", messages), head + "an earlier line");
    }
}

TEST(TrayStatusTest, OfTwoTransfersTheOneReportedLastIsShownAndNoneOutlivesItsSession) {
    const MessageTable messages = Messages(0x0407);
    using protocol::TransferWay;
    TrayStatus status;
    status.OnSyncRunning(true);
    status.OnTransferProgress(Transfer("a.bin", TransferWay::Download, 1, 10, 100));
    status.OnTransferProgress(Transfer("b.bin", TransferWay::Upload, 2, 20, 100));
    const std::string head = "Quillet - Client: Synchronisiere - ";
    ASSERT_EQ(TextOf(messages, ShellText::Synchronising), "Synchronisiere");
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), head + "\xE2\x86\x91 b.bin 20 %");
    status.OnTransferProgress(Transfer("a.bin", TransferWay::Download, 1, 30, 100));
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), head + "\xE2\x86\x93 a.bin 30 %");
    status.OnTransferProgress(Transfer("a.bin", TransferWay::Download, 1, 100, 100, true));
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), head + "\xE2\x86\x91 b.bin 20 %");
    // An error of the session says more than a transfer.
    status.OnLogLine(LogLevel::Error, "Disc full");
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client: Fehler - Disc full");
    // A transfer whose end never came is gone with its session.
    status.OnSyncRunning(false);
    status.OnSyncRunning(true);
    EXPECT_EQ(status.Tooltip("Quillet - Client", messages), "Quillet - Client: Synchronisiere");
    EXPECT_EQ(LastUtf16Units("a\xF0\x9F\x98\x80", 1), "");
    EXPECT_EQ(LastUtf16Units("a\xF0\x9F\x98\x80", 2), "\xF0\x9F\x98\x80");
    EXPECT_EQ(LastUtf16Units("\xC3\xA4" "b", 2), "\xC3\xA4" "b");
    EXPECT_EQ(Utf16Units("\xC3\xA4\xF0\x9F\x98\x80"), 3u);
}

}  // namespace
}  // namespace quillet::shell
