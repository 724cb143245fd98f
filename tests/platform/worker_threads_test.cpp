#include "platform/worker_threads.h"

#include "platform/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace quillet::platform {
namespace {

// Holds the workers until the test lets them go.
struct Gate {
    Mutex mutex;
    std::condition_variable released;
    bool open GUARDED_BY(mutex) = false;
};

TEST(WorkerThreadsTest, WorkersAreCountedWhileTheyRunAndJoinedOnceFinished) {
    WorkerThreads workers;
    Gate gate;
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(workers.Start(
            [&] {
                MutexLock lock(gate.mutex);
                while (!gate.open) lock.Wait(gate.released);
                ++done;
            },
            64 * 1024));
    }
    EXPECT_EQ(workers.Active(), 3);
    workers.Reap();  // none has finished: nothing is joined, nothing blocks
    EXPECT_EQ(workers.Active(), 3);
    {
        MutexLock lock(gate.mutex);
        gate.open = true;
    }
    gate.released.notify_all();
    workers.JoinAll();
    EXPECT_EQ(done.load(), 3);
    EXPECT_EQ(workers.Active(), 0);
}

}  // namespace
}  // namespace quillet::platform
