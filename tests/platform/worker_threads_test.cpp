#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quillet::platform {
namespace {

TEST(WorkerThreadsTest, WorkersAreCountedWhileTheyRunAndJoinedOnceFinished) {
    WorkerThreads workers;
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(workers.Start(
            [&] {
                std::unique_lock<std::mutex> lock(mutex);
                released.wait(lock, [&] { return go; });
                ++done;
            },
            64 * 1024));
    }
    EXPECT_EQ(workers.Active(), 3);
    workers.Reap();  // none has finished: nothing is joined, nothing blocks
    EXPECT_EQ(workers.Active(), 3);
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    released.notify_all();
    workers.JoinAll();
    EXPECT_EQ(done.load(), 3);
    EXPECT_EQ(workers.Active(), 0);
}

}  // namespace
}  // namespace quillet::platform
