#include "client/sync/client_status_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

const platform::LocalTime kStarted{2026, 12, 24, 8, 0, 0};

CycleReport Report(std::string project, bool succeeded, std::int32_t sent, std::int32_t received, std::string error) {
    CycleReport r;
    r.project = std::move(project);
    r.ended = platform::LocalTime{2026, 12, 24, 9, 5, 0};
    r.succeeded = succeeded;
    r.sent = sent;
    r.received = received;
    r.error = std::move(error);
    return r;
}

ProjectHistory History(const CycleReport& r) {
    ProjectHistory h;
    h.project = r.project;
    AddCycle(h, r);
    return h;
}

// The last cycle of each project the file holds.
std::vector<CycleReport> LastCycles(const StatusFileContent& content) {
    std::vector<CycleReport> cycles;
    for (const ProjectHistory& h : content.projects)
        if (h.last) cycles.push_back(*h.last);
    return cycles;
}

TEST(ClientStatusFileTest, WhatIsWrittenReadsBackWithLineBreaksAndTabsAsBlanks) {
    StatusFileContent content;
    content.clientStarted = kStarted;
    content.projects = {History(Report("Office", true, 3, 2, "")),
                        History(Report("Fam\tily", false, 0, 0, "unable to connect to server\n127.0.0.1:50000\r refused"))};
    content.projects[0].paused = true;
    const std::string text = FormatStatusFile(content);
    const auto read = ParseStatusFile(text);
    ASSERT_TRUE(read.has_value()) << text;
    ASSERT_EQ(read->projects.size(), 2u);
    EXPECT_EQ(read->projects[0], content.projects[0]);
    EXPECT_TRUE(read->projects[0].paused);
    const ProjectHistory& second = read->projects[1];
    EXPECT_EQ(second.project, "Fam ily");
    ASSERT_TRUE(second.last.has_value());
    EXPECT_EQ(second.last->error, "unable to connect to server 127.0.0.1:50000  refused");
    EXPECT_EQ(second.lastError, "unable to connect to server 127.0.0.1:50000  refused");
    EXPECT_FALSE(second.last->succeeded);
}

TEST(ClientStatusFileTest, ATextThatIsNotAStateFileIsRefused) {
    const std::string header = "QuilletClientStatus\t1\n";
    const std::string header2 = "QuilletClientStatus\t2\t2026-12-24 08:00:00\n";
    const std::string rest = "\t2026-12-24 09:05:00\t-\t0\t0\t0\t0\t-\t\t\t0\t0\t0\t0\trunning\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another first line", "QuilletClientStatus\t9\nA\t2026-12-24 09:05:00\tsucceeded\t1\t1\t\n"},
        {"five fields", header + "A\t2026-12-24 09:05:00\tsucceeded\t1\t1\n"},
        {"seven fields", header + "A\t2026-12-24 09:05:00\tsucceeded\t1\t1\t\t\n"},
        {"no project name", header + "\t2026-12-24 09:05:00\tsucceeded\t1\t1\t\n"},
        {"month 13", header + "A\t2026-13-24 09:05:00\tsucceeded\t1\t1\t\n"},
        {"a time without seconds", header + "A\t2026-12-24 09:05\tsucceeded\t1\t1\t\n"},
        {"a letter in the time", header + "A\t2026-12-24 09:0x:00\tsucceeded\t1\t1\t\n"},
        {"an unknown result", header + "A\t2026-12-24 09:05:00\tmaybe\t1\t1\t\n"},
        {"a negative count", header + "A\t2026-12-24 09:05:00\tsucceeded\t-1\t1\t\n"},
        {"a count past 32 bits", header + "A\t2026-12-24 09:05:00\tsucceeded\t99999999999\t1\t\n"},
        {"a count with a tail", header + "A\t2026-12-24 09:05:00\tsucceeded\t1x\t1\t\n"},
        {"an empty line inside", header + "\nA\t2026-12-24 09:05:00\tsucceeded\t1\t1\t\n"},
        {"a carriage return in the error", header + "A\t2026-12-24 09:05:00\tfailed\t1\t1\tno\r\n"},
        {"a start time that does not read", "QuilletClientStatus\t2\tyesterday\n"},
        {"a result without its cycle", header2 + "A\t-\tsucceeded\t0\t0\t0\t0\t" + rest},
        {"a cycle without its result", header2 + "A\t2026-12-24 09:05:00\tnone\t0\t0\t0\t0\t" + rest},
        {"counts without a cycle", header2 + "A\t-\tnone\t1\t0\t0\t0\t" + rest},
        {"recent counts of three numbers",
         header2 + "A\t-\tnone\t0\t0\t0\t0\t\t-\t-\t0\t0\t0\t0\t-\t\t1,2,3\t0\t0\t0\t0\trunning\n"},
        {"more recent counts than kept",
         header2 + "A\t-\tnone\t0\t0\t0\t0\t\t-\t-\t0\t0\t0\t0\t-\t\t1,0,0,0;1,0,0,0;1,0,0,0;1,0,0,0;1,0,0,0;1,0,0,0;"
                   "1,0,0,0;1,0,0,0;1,0,0,0;1,0,0,0;1,0,0,0\t0\t0\t0\t0\trunning\n"},
        {"neither paused nor running", header2 + "A\t-\tnone\t0\t0\t0\t0\t\t-\t-\t0\t0\t0\t0\t-\t\t\t0\t0\t0\t0\tmaybe\n"},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseStatusFile(c.text).has_value()) << c.what;
    EXPECT_TRUE(ParseStatusFile(header).has_value());
    EXPECT_TRUE(ParseStatusFile(header2 + "A\t-\tnone\t0\t0\t0\t0\t\t-\t-\t0\t0\t0\t0\t-\t\t\t0\t0\t0\t0\tpaused\n").has_value());
}

TEST(ClientStatusFileTest, AnEarlierVersionsFileIsStillRead) {
    const auto read = ParseStatusFile("QuilletClientStatus\t1\nA\t2026-12-24 09:05:00\tfailed\t1\t2\trefused\n");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->projects.size(), 1u);
    const ProjectHistory& h = read->projects[0];
    ASSERT_TRUE(h.last.has_value());
    EXPECT_EQ(h.last->Counts(), (TransferCounts{1, 2, 0, 0}));
    EXPECT_EQ(h.lastError, "refused");
    EXPECT_FALSE(h.lastSuccess.has_value());
}

TEST(ClientStatusFileTest, ACycleWithNothingToDoKeepsTheLastTransferAndTheLastError) {
    ProjectHistory h;
    h.project = "Office";
    AddCycle(h, Report("Office", false, 0, 0, "refused"));
    AddCycle(h, Report("Office", true, 2, 3, ""));
    AddCycle(h, Report("Office", true, 0, 0, ""));
    ASSERT_TRUE(h.lastTransferAt.has_value());
    EXPECT_EQ(h.lastTransfer, (TransferCounts{2, 3, 0, 0}));
    EXPECT_EQ(h.lastError, "refused");
    EXPECT_TRUE(h.lastSuccess.has_value());
    EXPECT_EQ(h.recent.size(), 1u);
    EXPECT_EQ(h.sinceStart, (TransferCounts{2, 3, 0, 0}));
    for (int i = 0; i < 12; ++i) AddCycle(h, Report("Office", true, 1, 0, ""));
    EXPECT_EQ(h.recent.size(), kRecentCycles);
    EXPECT_EQ(h.RecentTotal(), (TransferCounts{10, 0, 0, 0}));
    EXPECT_EQ(h.sinceStart, (TransferCounts{14, 3, 0, 0}));
}

TEST(ClientStatusFileTest, ACyclePausedByTheUserIsNoError) {
    ProjectHistory h;
    h.project = "Office";
    CycleReport paused = Report("Office", false, 1, 0, "");
    paused.paused = true;
    AddCycle(h, paused);
    EXPECT_FALSE(h.lastErrorAt.has_value());
    ASSERT_TRUE(h.last.has_value());
    EXPECT_EQ(h.last->Outcome(), CycleOutcome::Paused);
}

TEST(ClientStatusFileTest, ACycleReplacesItsProjectsEntryAndOnlyConfiguredProjectsAreKept) {
    quillet::test::TempFolder folder;
    const std::string path = folder / "ClientStatus.txt";
    {
        ClientStatusFile file(path, {"Office", "Gone"}, kStarted);
        ASSERT_TRUE(file.Record(Report("Office", false, 0, 0, "refused")));
        ASSERT_TRUE(file.Record(Report("Gone", true, 1, 0, "")));
        ASSERT_TRUE(file.Record(Report("Office", true, 5, 1, "")));
        ASSERT_TRUE(file.SetPaused("Gone", true));
    }
    auto read = ReadStatusFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(LastCycles(*read), (std::vector<CycleReport>{Report("Office", true, 5, 1, ""), Report("Gone", true, 1, 0, "")}));
    EXPECT_EQ(read->projects[0].lastError, "refused");
    EXPECT_TRUE(read->projects[1].paused);

    // The next start no longer has "Gone" configured: its entry goes with the next write; the counts
    // since the start begin anew.
    ClientStatusFile next(path, {"Office", "New"}, kStarted);
    ASSERT_TRUE(next.Record(Report("New", true, 0, 2, "")));
    read = ReadStatusFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(LastCycles(*read), (std::vector<CycleReport>{Report("Office", true, 5, 1, ""), Report("New", true, 0, 2, "")}));
    EXPECT_EQ(read->projects[0].sinceStart, TransferCounts{});
    EXPECT_EQ(read->projects[0].lastTransfer, (TransferCounts{5, 1, 0, 0}));
}

}  // namespace
}  // namespace quillet::sync
