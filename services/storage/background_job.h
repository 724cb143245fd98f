#pragma once
// One piece of slow work of a session (packing, storing, scanning) that runs beside the
// connection, so that the connection can keep answering "not yet" meanwhile. At most one job
// runs per session; destruction waits for it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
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
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = false;
        }
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            finished_.notify_all();
        });
    }
    [[nodiscard]] bool Running() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return thread_.joinable() && !done_;
    }
    // Waits up to ms for the job to end; true when none is running any more. Returns the moment
    // it ends, so a waiting client gets its answer without a polling delay.
    [[nodiscard]] bool WaitFor(int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return finished_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    mutable std::mutex mutex_;  // guards done_
    std::condition_variable finished_;
    bool done_ = true;
};

}  // namespace quillet::storage
