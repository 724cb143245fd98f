#pragma once
// One piece of slow work of a session (packing, storing, scanning) that runs beside the
// connection, so that the connection can keep answering "not yet" meanwhile. At most one job
// runs per session; destruction waits for it.

#include "platform/mutex.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>

namespace quillet::storage {

class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { Wait(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Waits for the previous job, then starts work.
    void Start(std::function<void()> work) {
        Wait();
        {
            platform::MutexLock lock(mutex_);
            done_ = false;
        }
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            platform::MutexLock lock(mutex_);
            done_ = true;
            finished_.notify_all();
        });
    }
    [[nodiscard]] bool Running() const {
        platform::MutexLock lock(mutex_);
        return thread_.joinable() && !done_;
    }
    // Waits up to ms for the job to end; true when none is running any more. Returns the moment
    // it ends, so a waiting client gets its answer without a polling delay.
    [[nodiscard]] bool WaitFor(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        platform::MutexLock lock(mutex_);
        while (!done_ && lock.WaitUntil(finished_, deadline)) {}
        return done_;
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    mutable platform::Mutex mutex_;
    std::condition_variable finished_;
    bool done_ GUARDED_BY(mutex_) = true;
};

}  // namespace quillet::storage
