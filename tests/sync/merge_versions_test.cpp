#include "client/sync/version_history.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

HistoryEntry Local(const char* digest, std::int64_t modified, const char* stored) {
    HistoryEntry e;
    e.path = "a.txt";
    e.digest = digest;
    e.modifiedUnixNanos = modified;
    e.day = "2027-01-03";
    e.localStored = stored;
    return e;
}

HistoryEntry Server(const char* digest, std::int64_t modified, const char* stored, const char* day = "2027-01-03") {
    HistoryEntry e = Local(digest, modified, "");
    e.localStored.clear();
    e.serverStored = stored;
    e.day = day;
    return e;
}

TEST(MergeVersionsTest, TheSameBytesInBothTrashesAreOneVersionNewestFirst) {
    const std::vector<HistoryEntry> merged =
        MergeVersions({Local("d1", 100, "L/a1"), Local("d3", 300, "L/a3")},
                      {Server("d2", 200, "S/a2"), Server("d1", 100, "S/a1", "2027-01-04"), Server("d3", 300, "S/a3")});
    struct Expected {
        const char* digest;
        const char* local;
        const char* server;
    } expected[] = {{"d3", "L/a3", "S/a3"}, {"d2", "", "S/a2"}, {"d1", "L/a1", "S/a1"}};
    ASSERT_EQ(merged.size(), std::size(expected));
    for (std::size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i].digest, expected[i].digest) << i;
        EXPECT_EQ(merged[i].localStored, expected[i].local) << i;
        EXPECT_EQ(merged[i].serverStored, expected[i].server) << i;
    }
    // Of one version the later trash day is shown.
    EXPECT_EQ(merged[2].day, "2027-01-04");
    EXPECT_TRUE(MergeVersions({}, {}).empty());
}

}  // namespace
}  // namespace quillet::sync
