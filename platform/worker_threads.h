#pragma once
// The threads of a server that serves each connection on a thread of its own: started with a small
// stack, counted while they run, and joined once they have finished (Reap) or at the end (JoinAll).
// Thread-safe: any thread may start workers.

#include "platform/mutex.h"
#include "platform/small_thread.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>

namespace quillet::platform {

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { JoinAll(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs body on a new thread; false when none could start (body is then not run).
    [[nodiscard]] bool Start(std::function<void()> body, std::size_t stackBytes);
    // Joins the workers that have finished.
    void Reap();
    // Joins every worker; the bodies must be on their way to an end.
    void JoinAll();
    // Workers whose body has not returned yet.
    [[nodiscard]] int Active() const { return active_.load(); }

private:
    struct Worker {
        SmallThread thread;
        std::atomic<bool> finished{false};
    };
    enum class Which { Finished, All };
    void Join(Which which);

    std::atomic<int> active_{0};
    Mutex mutex_;
    std::list<std::unique_ptr<Worker>> workers_ GUARDED_BY(mutex_);
};

}  // namespace quillet::platform
