#include "scan/list_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet::scan {
namespace {

constexpr std::int64_t kNanos = 1000000000LL;

TEST(ListTimeTest, UnixEpochIsTheWindowsFileTimeOf1970) {
    // 11644473600 s x 10^7 = 116444736000000000 = 0x019DB1DE_D53E8000.
    const ListTime t = ListTimeFromUnixNanos(0);
    EXPECT_EQ(t.Value(), 116444736000000000ULL);
    EXPECT_EQ(t.low, 3577643008u);
    EXPECT_EQ(t.high, 27111902u);
}

TEST(ListTimeTest, FractionsOfASecondAreCutOff) {
    const std::int64_t second = 1700000000LL * kNanos;
    EXPECT_EQ(ListTimeFromUnixNanos(second), ListTimeFromUnixNanos(second + 999999999));
    EXPECT_EQ(ListTimeFromUnixNanos(second).Value(), 133444736000000000ULL);
    EXPECT_NE(ListTimeFromUnixNanos(second), ListTimeFromUnixNanos(second + kNanos));
}

TEST(ListTimeTest, TimesBefore1970AreCutTowardsThePast) {
    // Half a second before 1970 lies in the second that starts at -1 s.
    EXPECT_EQ(ListTimeFromUnixNanos(-kNanos / 2).Value(), 116444736000000000ULL - 10000000ULL);
    EXPECT_EQ(ListTimeFromUnixNanos(-kNanos).Value(), 116444736000000000ULL - 10000000ULL);
}

TEST(ListTimeTest, EarliestUnixNanosecondsStillGiveTheirSecond) {
    // -9223372036.854775808 s lies in the second -9223372037, which is 2421101563 s after 1601.
    EXPECT_EQ(ListTimeFromUnixNanos(std::numeric_limits<std::int64_t>::min()).Value(),
              2421101563ULL * 10000000ULL);
}

TEST(ListTimeTest, ListTimesGoBackToTheSameUnixSecond) {
    for (std::int64_t seconds : {0LL, 1LL, 1700000000LL, 4102444800LL, -86400LL}) {
        const ListTime t = ListTimeFromUnixNanos(seconds * kNanos);
        EXPECT_EQ(UnixNanosFromListTime(t), seconds * kNanos) << seconds;
        EXPECT_EQ(ListTime::FromValue(t.Value()), t);
    }
}

TEST(ListTimeTest, ListTimesBeyondUnixNanosecondsGiveTheLatestTime) {
    EXPECT_EQ(UnixNanosFromListTime({0xFFFFFFFFu, 0xFFFFFFFFu}), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace quillet::scan
