#include "client/sync/client_status_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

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

TEST(ClientStatusFileTest, WhatIsWrittenReadsBackWithLineBreaksAndTabsAsBlanks) {
    const std::vector<CycleReport> reports = {
        Report("Office", true, 3, 2, ""),
        Report("Fam\tily", false, 0, 0, "unable to connect to server\n127.0.0.1:50000\r refused"),
    };
    const std::string text = FormatStatusFile(reports);
    const auto read = ParseStatusFile(text);
    ASSERT_TRUE(read.has_value()) << text;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0], reports[0]);
    EXPECT_EQ((*read)[1].project, "Fam ily");
    EXPECT_EQ((*read)[1].error, "unable to connect to server 127.0.0.1:50000  refused");
    EXPECT_FALSE((*read)[1].succeeded);
}

TEST(ClientStatusFileTest, ATextThatIsNotAStateFileIsRefused) {
    const std::string header = "QuilletClientStatus\t1\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another first line", "QuilletClientStatus\t2\nA\t2026-12-24 09:05:00\tsucceeded\t1\t1\t\n"},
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
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseStatusFile(c.text).has_value()) << c.what;
    EXPECT_TRUE(ParseStatusFile(header).has_value());
}

TEST(ClientStatusFileTest, ACycleReplacesItsProjectsEntryAndOnlyConfiguredProjectsAreKept) {
    quillet::test::TempFolder folder;
    const std::string path = folder / "ClientStatus.txt";
    {
        ClientStatusFile file(path, {"Office", "Gone"});
        ASSERT_TRUE(file.Record(Report("Office", false, 0, 0, "refused")));
        ASSERT_TRUE(file.Record(Report("Gone", true, 1, 0, "")));
        ASSERT_TRUE(file.Record(Report("Office", true, 5, 1, "")));
    }
    auto read = ReadStatusFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::vector<CycleReport>{Report("Office", true, 5, 1, ""), Report("Gone", true, 1, 0, "")}));

    // The next start no longer has "Gone" configured: its entry goes with the next write.
    ClientStatusFile next(path, {"Office", "New"});
    ASSERT_TRUE(next.Record(Report("New", true, 0, 2, "")));
    read = ReadStatusFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::vector<CycleReport>{Report("Office", true, 5, 1, ""), Report("New", true, 0, 2, "")}));
}

}  // namespace
}  // namespace quillet::sync
