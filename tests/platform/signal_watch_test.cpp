// The signal watch: signals read as requests, and a wait that its own thread's stop ends at once.

#include "platform/signal_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

namespace quillet::platform {
namespace {

TEST(SignalWatchTest, EachWatchedSignalIsReadAsItsRequest) {
#ifdef _WIN32
    GTEST_SKIP() << "signals are POSIX; Windows delivers the requests through named events";
#else
    const std::unique_ptr<SignalWatch> watch = SignalWatch::Create();
    ASSERT_TRUE(watch);
    const struct {
        int signal;
        ProcessSignal read;
    } cases[] = {{SIGUSR1, ProcessSignal::SyncNow}, {SIGTERM, ProcessSignal::Terminate}, {SIGINT, ProcessSignal::Terminate},
                   {SIGHUP, ProcessSignal::Reload}};
    for (const auto& c : cases) {
        // Blocked in this thread, so it waits on the descriptor instead of ending the test.
        ASSERT_EQ(std::raise(c.signal), 0);
        EXPECT_EQ(watch->Wait(10000), c.read) << c.signal;
    }
    EXPECT_EQ(watch->Wait(0), ProcessSignal::None);
#endif
}

TEST(SignalWatchTest, InterruptEndsAWaitUnderWayAndEveryLaterOne) {
    const std::unique_ptr<SignalWatch> watch = SignalWatch::Create();
    ASSERT_TRUE(watch);
    // Far longer than the bound below: a wait that returns within the bound was interrupted.
    constexpr int kLongWaitMs = 10 * 60 * 1000;
    std::future<ProcessSignal> waiting = std::async(std::launch::async, [&] { return watch->Wait(kLongWaitMs); });
    watch->Interrupt();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), ProcessSignal::None);
    EXPECT_EQ(watch->Wait(kLongWaitMs), ProcessSignal::None);
}

}  // namespace
}  // namespace quillet::platform
