// What the user side is told about the transfers of a session: which file each one moves and,
// for a large file, how far it has come, through a real server and both parallel slots.

#include "sync_folders_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace quillet::sync::test {
namespace {

using protocol::TransferProgress;
using protocol::TransferWay;
using protocol::test::NoiseText;

class TransferProgressTest : public SyncFoldersFixture {
protected:
    // The reports of one file, in the order they were posted.
    std::vector<TransferProgress> ReportsOf(const std::string& name) const {
        std::vector<TransferProgress> of;
        for (const TransferProgress& p : window.Progress())
            if (p.name == name) of.push_back(p);
        return of;
    }
};

TEST_F(TransferProgressTest, EachTransferNamesItsFileAndALargeOneReportsStepsUpToItsEnd) {
    constexpr std::size_t kLarge = 6 * 1024 * 1024;  // above the size that reports steps; noise packs to no less
    PutLocal("Video/up.bin", NoiseText(kLarge, 11), 10);
    PutServer("Video/down.bin", NoiseText(kLarge, 12), 11);
    PutLocal("small-up.txt", "small", 12);
    PutServer("small-down.txt", "small too", 13);
    const SyncFoldersResult r = Session();
    ASSERT_TRUE(r.succeeded);
    ExpectTreesEqual();

    const struct {
        const char* name;
        TransferWay way;
        bool large;
    } cases[] = {
        {"up.bin", TransferWay::Upload, true},
        {"down.bin", TransferWay::Download, true},
        {"small-up.txt", TransferWay::Upload, false},
        {"small-down.txt", TransferWay::Download, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TransferProgress> reports = ReportsOf(c.name);
        ASSERT_GE(reports.size(), 2u);
        // The start names the file before anything has moved; the last report is its end.
        EXPECT_EQ(reports.front().done, 0);
        EXPECT_FALSE(reports.front().finished);
        EXPECT_TRUE(reports.back().finished);
        for (std::size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_FALSE(reports[i].finished);
        for (const TransferProgress& p : reports) {
            EXPECT_EQ(p.way, c.way);
            EXPECT_EQ(p.slot, reports.front().slot);
        }
        // Large files go through a parallel slot, small ones over the project's own connection.
        EXPECT_EQ(reports.front().slot != 0, c.large);
        if (!c.large) {
            EXPECT_EQ(reports.size(), 2u);
            continue;
        }
        // Steps, each further than the one before, a hundred at most, and none for every block.
        EXPECT_GT(reports.size(), 10u);
        EXPECT_LE(reports.size(), 103u);
        for (std::size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_GT(reports[i].done, reports[i - 1].done);
        if (c.way == TransferWay::Upload) {
            // Named while it is packed; the packed file's length is known before it goes: per
            // cent, up to the whole.
            EXPECT_EQ(reports.front().total, -1);
            EXPECT_GE(reports[1].total, static_cast<std::int64_t>(kLarge));
            EXPECT_EQ(reports.back().done, reports[1].total);
            EXPECT_EQ(reports.back().Percent(), 100);
        } else {
            // A packed download tells its length only at its end: bytes so far.
            EXPECT_EQ(reports.front().total, -1);
            EXPECT_EQ(reports.back().Percent(), -1);
            EXPECT_GE(reports.back().done, static_cast<std::int64_t>(kLarge));
        }
    }
}

TEST(TransferProgressPercentTest, WholePerCentsOfTheKnownTotal) {
    const struct {
        std::int64_t done;
        std::int64_t total;
        int percent;
    } cases[] = {
        {0, 1000, 0},          {9, 1000, 0},     {10, 1000, 1},     {999, 1000, 99}, {1000, 1000, 100},
        {2000, 1000, 100},     {-5, 1000, 0},    {5, -1, -1},       {5, 0, -1},
        {INT64_MAX / 4, INT64_MAX / 2, 50},  // no product of two sizes overflows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        TransferProgress p;
        p.done = c.done;
        p.total = c.total;
        EXPECT_EQ(p.Percent(), c.percent);
    }
}

}  // namespace
}  // namespace quillet::sync::test
