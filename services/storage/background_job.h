#pragma once
// One piece of slow work of a session (packing, storing, scanning) that runs beside the
// connection, so that the connection can keep answering "not yet" meanwhile. At most one job
// runs per session; destruction waits for it.

#include <atomic>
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
        done_ = false;
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            done_ = true;
        });
    }
    [[nodiscard]] bool Running() const { return thread_.joinable() && !done_; }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<bool> done_{true};
};

}  // namespace quillet::storage
