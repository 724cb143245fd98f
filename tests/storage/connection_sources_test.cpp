#include "services/storage/connection_sources.h"

#include <gtest/gtest.h>

namespace quillet::storage {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

struct FailureStep {
    const char* address;
    minutes after;        // since the previous step
    milliseconds pause;   // what the answer waits
};

TEST(ConnectionSourcesTest, TheLoginPauseGrowsPerAddressWhileFailuresContinue) {
    const FailureStep steps[] = {
        {"10.0.0.1", minutes(0), milliseconds(500)},  {"10.0.0.1", minutes(1), milliseconds(1000)},
        {"10.0.0.1", minutes(1), milliseconds(2000)}, {"10.0.0.2", minutes(0), milliseconds(500)},
        {"10.0.0.1", minutes(1), milliseconds(4000)}, {"10.0.0.1", minutes(1), milliseconds(4000)},
        // A long quiet time forgets the failures.
        {"10.0.0.1", minutes(16), milliseconds(500)},
    };
    ConnectionSources sources;
    auto now = ConnectionSources::Clock::now();
    for (const auto& k : steps) {
        SCOPED_TRACE(k.address);
        now += k.after;
        EXPECT_EQ(sources.LoginFailed(k.address, now), k.pause);
    }
    sources.LoginSucceeded("10.0.0.1");
    EXPECT_EQ(sources.LoginFailed("10.0.0.1", now), milliseconds(500));
}

TEST(ConnectionSourcesTest, TheLoginPauseFollowsTheServersTiming) {
    ServerTiming timing;
    timing.loginFirstPauseMs = 10;
    timing.loginLongestPauseMs = 30;
    timing.loginFailureMemoryMs = 60 * 1000;
    const FailureStep steps[] = {
        {"10.0.0.1", minutes(0), milliseconds(10)}, {"10.0.0.1", minutes(0), milliseconds(20)},
        {"10.0.0.1", minutes(0), milliseconds(30)}, {"10.0.0.1", minutes(0), milliseconds(30)},
        {"10.0.0.1", minutes(2), milliseconds(10)},
    };
    ConnectionSources sources(timing);
    auto now = ConnectionSources::Clock::now();
    for (const auto& k : steps) {
        now += k.after;
        EXPECT_EQ(sources.LoginFailed(k.address, now), k.pause);
    }
}

TEST(ConnectionSourcesTest, TicketsCountPerAddressAndComeBackWhenReleased) {
    ConnectionSources sources;
    auto a1 = sources.Admit("a", 2), a2 = sources.Admit("a", 2), a3 = sources.Admit("a", 2);
    const auto b1 = sources.Admit("b", 2);
    EXPECT_TRUE(a1.Holds());
    EXPECT_TRUE(a2.Holds());
    EXPECT_FALSE(a3.Holds());
    EXPECT_TRUE(b1.Holds());
    a1.Release();
    auto moved = sources.Admit("a", 2);
    EXPECT_TRUE(moved.Holds());
    a2 = std::move(moved);  // the old ticket of a2 is given back by the assignment
    EXPECT_TRUE(sources.Admit("a", 2).Holds());
}

}  // namespace
}  // namespace quillet::storage
