#include "platform/file_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quillet::platform {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kEpoch = 116444736000000000LL;  // 1970-01-01 as a Windows file time
constexpr std::int64_t kClamp = kMax / 100 * 100;

TEST(FileTimeTest, WindowsFileTimesBecomeUnixNanosecondsAndFarValuesAreClamped) {
    struct Case {
        const char* name;
        std::int64_t fileTime;
        std::int64_t unixNanos;
    } cases[] = {
        {"the Unix epoch", kEpoch, 0},
        {"one unit later", kEpoch + 1, 100},
        {"2023-11-14 22:13:20", (1700000000LL + 11644473600LL) * 10000000LL, 1700000000LL * 1000000000LL},
        {"a second before 1970", kEpoch - 10000000LL, -1000000000LL},
        {"1601, before what nanoseconds reach", 0, -kClamp},
        {"the largest value", kMax, kClamp},
        {"the smallest value (the subtraction would overflow)", kMin, -kClamp},
        {"just above the overflow", kMin + kEpoch, -kClamp},
    };
    for (const Case& c : cases) EXPECT_EQ(UnixNanosFromFileTime(c.fileTime), c.unixNanos) << c.name;
}

}  // namespace
}  // namespace quillet::platform
