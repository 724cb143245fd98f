#include "client/sync/status_report.h"

#include "client/sync/rate_meter.h"
#include "shared/message_table.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

const platform::LocalTime kEnded{2027, 1, 3, 7, 40, 12};
const platform::LocalTime kStarted{2027, 1, 3, 7, 30, 0};

class StatusReportTest : public ::testing::Test {
protected:
    StatusReportTest() { LoadMessageTable(messages, 0x0409); }
    static CycleReport Cycle(bool succeeded, TransferCounts counts, std::string error = {}) {
        CycleReport r;
        r.project = "Demo";
        r.ended = kEnded;
        r.succeeded = succeeded;
        r.sent = counts.sent;
        r.received = counts.received;
        r.deleted = counts.deleted;
        r.conflicts = counts.conflicts;
        r.error = std::move(error);
        return r;
    }
    static ProjectStatusView Project(const std::vector<CycleReport>& cycles) {
        ProjectStatusView p;
        p.history.project = "Demo";
        for (const CycleReport& c : cycles) AddCycle(p.history, c);
        return p;
    }
    MessageTable messages;
};

TEST_F(StatusReportTest, EachStateHasItsFirstLine) {
    ProjectStatusView syncing = Project({});
    syncing.running = LiveProgress{TallyView{12, 3400000, 0, "Docs\\report.pdf"}, 1200000.0};
    ProjectStatusView paused = Project({Cycle(true, {})});
    paused.paused = true;
    const struct {
        const char* what;
        ProjectStatusView project;
        std::string firstLine;
        bool well;
    } cases[] = {
        {"no cycle yet", Project({}), "Project 'Demo': idle, no cycle yet", false},
        {"in step", Project({Cycle(true, {1, 2, 0, 0})}),
         "Project 'Demo': all synced, last successful session 2027-01-03 07:40:12", true},
        {"failed", Project({Cycle(true, {}), Cycle(false, {}, "Project 'Demo': Connection refused, Backup running")}),
         "Project 'Demo': error: Project 'Demo': Connection refused, Backup running", false},
        {"syncing", syncing,
         "Project 'Demo': syncing: Docs\\report.pdf; 12 files left (3.4 MB), 1.2 MB/s, time left 3 s", true},
        {"paused", paused, "Project 'Demo': paused", true},
    };
    for (const auto& c : cases) {
        StatusView view;
        view.projects = {c.project};
        const std::string text = FormatStatus(view, messages);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << c.what;
        EXPECT_EQ(AllWell(view), c.well) << c.what;
    }
}

TEST_F(StatusReportTest, ACycleWithNothingToDoHidesNeitherTheLastTransferNorTheLastError) {
    StatusView view;
    view.clientStarted = kStarted;
    view.projects = {Project({Cycle(false, {}, "unable to connect"), Cycle(true, {2, 1, 3, 1}), Cycle(true, {})})};
    EXPECT_EQ(FormatStatus(view, messages),
              "Project 'Demo': all synced, last successful session 2027-01-03 07:40:12\n"
              "  last cycle 2027-01-03 07:40:12: success, 0 sent, 0 received, 0 deleted, 0 conflict copies\n"
              "  last cycle that moved files 2027-01-03 07:40:12: 2 sent, 1 received, 3 deleted, 1 conflict copies\n"
              "  cycles that moved files, last 1: 2 sent, 1 received, 3 deleted, 1 conflict copies\n"
              "  since the client started 2027-01-03 07:30:00: 2 sent, 1 received, 3 deleted, 1 conflict copies\n"
              "  last error 2027-01-03 07:40:12: unable to connect\n");
}

TEST_F(StatusReportTest, TheTextsFollowTheLanguage) {
    LoadMessageTable(messages, 0x0407);
    StatusView view;
    view.projects = {Project({Cycle(true, {1, 0, 0, 0})})};
    const std::string text = FormatStatus(view, messages);
    EXPECT_NE(text.find("alles abgeglichen, letzte erfolgreiche Sitzung"), std::string::npos) << text;
    EXPECT_NE(text.find("1 gesendet, 0 empfangen, 0 gel\xC3\xB6scht, 0 Konfliktkopien"), std::string::npos) << text;
}

TEST_F(StatusReportTest, SizesDurationsAndProgress) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 B"}, {999, "999 B"}, {1000, "1.0 KB"}, {3400000, "3.4 MB"}, {25000000, "25 MB"},
                 {7300000000, "7.3 GB"}};
    for (const auto& s : sizes) EXPECT_EQ(SizeText(s.bytes), s.text) << s.bytes;
    const struct {
        std::int64_t seconds;
        const char* text;
    } durations[] = {{0, "0 s"}, {59, "59 s"}, {60, "1 min 0 s"}, {192, "3 min 12 s"}, {7500, "2 h 5 min"}};
    for (const auto& d : durations) EXPECT_EQ(DurationText(d.seconds), d.text) << d.seconds;
    // Without a rate neither rate nor time is told.
    EXPECT_EQ(ProgressText(LiveProgress{TallyView{3, 2000, 0, ""}, std::nullopt}, messages), "3 files left (2.0 KB)");
    EXPECT_EQ(ProgressText(LiveProgress{TallyView{3, 2000, 0, ""}, 0.0}, messages), "3 files left (2.0 KB)");
}

TEST(RateMeterTest, TheRateIsTheBytesOfTheLastStretchOverItsTime) {
    RateMeter meter(10000);
    const auto t0 = RateMeter::Clock::now();
    meter.Sample(t0, 0);
    EXPECT_FALSE(meter.BytesPerSecond().has_value());
    meter.Sample(t0 + std::chrono::milliseconds(500), 500);
    EXPECT_FALSE(meter.BytesPerSecond().has_value());  // less than a second told
    meter.Sample(t0 + std::chrono::seconds(2), 2000);
    ASSERT_TRUE(meter.BytesPerSecond().has_value());
    EXPECT_DOUBLE_EQ(*meter.BytesPerSecond(), 1000.0);
    // Samples older than the stretch fall away: the rate follows what the session does now.
    meter.Sample(t0 + std::chrono::seconds(12), 2000 + 10 * 5000);
    meter.Sample(t0 + std::chrono::seconds(22), 2000 + 20 * 5000);
    ASSERT_TRUE(meter.BytesPerSecond().has_value());
    EXPECT_DOUBLE_EQ(*meter.BytesPerSecond(), 5000.0);
    // A new session counts from nothing again.
    meter.Sample(t0 + std::chrono::seconds(23), 10);
    EXPECT_FALSE(meter.BytesPerSecond().has_value());
}

TEST(TransferTallyTest, WhatIsLeftIsWhatWasDecidedLessWhatSettled) {
    TransferTally tally;
    tally.Planned(100);
    tally.Planned(50);
    tally.Planned(-1);  // a size not known counts as none
    tally.SetCurrent(FileAtHand("RootFolder", "a.txt"));
    TallyView v = tally.View();
    EXPECT_EQ(v.filesLeft, 3);
    EXPECT_EQ(v.bytesLeft, 150);
    EXPECT_EQ(v.current, "a.txt");
    tally.Settled(100, true);
    tally.Settled(50, false);
    v = tally.View();
    EXPECT_EQ(v.filesLeft, 1);
    EXPECT_EQ(v.bytesLeft, 0);
    EXPECT_EQ(v.bytesMoved, 100);
    tally.Reset();
    EXPECT_EQ(tally.View().filesLeft, 0);
    EXPECT_EQ(FileAtHand("Docs\\Old", "b.txt"), "Docs\\Old\\b.txt");
}

}  // namespace
}  // namespace quillet::sync
