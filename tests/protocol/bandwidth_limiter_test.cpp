#include "protocol/bandwidth_limiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace quillet::protocol {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kKiB = 1024;
// How long a test waits for a taker that must end: far beyond any machine's delay, so only a
// taker that never ends fails it.
constexpr auto kHangGuard = std::chrono::seconds(30);

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class BandwidthLimiterTest : public ::testing::Test {
protected:
    // Takes count bytes in grants, as a socket moves them.
    std::size_t TakeAll(std::size_t count) {
        std::size_t taken = 0;
        while (taken < count) {
            const std::size_t granted = limiter.Take(count - taken);
            if (granted == 0) break;
            taken += granted;
        }
        return taken;
    }

    platform::StopSignal stop;
    BandwidthLimiter limiter{stop};
};

TEST_F(BandwidthLimiterTest, WithoutALimitATakeGrantsEverythingAtOnceEvenAfterAStop) {
    EXPECT_EQ(limiter.Take(100 * kKiB * kKiB), 100 * kKiB * kKiB);
    limiter.Charge(kKiB * kKiB);  // counts nothing while there is no limit
    EXPECT_EQ(limiter.Take(5), 5u);
    stop.Set();  // a connection's last frames still leave
    EXPECT_EQ(limiter.Take(5), 5u);
}

TEST_F(BandwidthLimiterTest, AGrantIsASmallShareOfASecondsBudget) {
    limiter.SetRate(kKiB * kKiB);
    const std::size_t granted = limiter.Take(100 * kKiB * kKiB);
    EXPECT_GT(granted, 0u);
    EXPECT_LE(granted, 64 * kKiB);
}

TEST_F(BandwidthLimiterTest, TakersOnManyThreadsTogetherStayUnderTheRate) {
    limiter.SetRate(kKiB * kKiB);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> takers;
    for (int i = 0; i < 4; ++i) takers.emplace_back([this] { EXPECT_EQ(TakeAll(256 * kKiB), 256 * kKiB); });
    for (std::thread& t : takers) t.join();
    // 1 MiB at 1 MiB/s, less what a full bucket holds at the start.
    EXPECT_GE(SecondsSince(start), 0.8);
}

TEST_F(BandwidthLimiterTest, ChargedBytesAreWaitedOutByTheNextTaker) {
    limiter.SetRate(256 * kKiB);
    const Clock::time_point start = Clock::now();
    limiter.Charge(256 * kKiB);
    EXPECT_GT(limiter.Take(1), 0u);
    EXPECT_GE(SecondsSince(start), 0.8);
}

TEST_F(BandwidthLimiterTest, AStopEndsAWaitingTakeAndEveryLaterOne) {
    limiter.SetRate(16 * kKiB);
    limiter.Charge(16 * kKiB * kKiB);  // a debt of some seventeen minutes
    std::future<std::size_t> taker = std::async(std::launch::async, [this] { return limiter.Take(kKiB); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // so that it waits, most of the time
    stop.Set();
    ASSERT_EQ(taker.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(taker.get(), 0u);
    EXPECT_EQ(limiter.Take(kKiB), 0u);
}

TEST_F(BandwidthLimiterTest, LiftingTheLimitEndsAWaitingTake) {
    limiter.SetRate(16 * kKiB);
    limiter.Charge(16 * kKiB * kKiB);
    std::future<std::size_t> taker = std::async(std::launch::async, [this] { return limiter.Take(3 * kKiB * kKiB); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    limiter.SetRate(0);
    ASSERT_EQ(taker.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(taker.get(), 3 * kKiB * kKiB);
    EXPECT_EQ(limiter.Rate(), 0u);
}

TEST_F(BandwidthLimiterTest, ALowerRateSetWhileTakingSlowsTheRest) {
    limiter.SetRate(10 * kKiB * kKiB);
    EXPECT_EQ(TakeAll(kKiB * kKiB), kKiB * kKiB);
    limiter.SetRate(128 * kKiB);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(TakeAll(256 * kKiB), 256 * kKiB);
    // 256 KiB at 128 KiB/s, less a burst of the new rate.
    EXPECT_GE(SecondsSince(start), 1.5);
}

}  // namespace
}  // namespace quillet::protocol
