#include "platform/worker_threads.h"

namespace quillet::platform {

bool WorkerThreads::Start(std::function<void()> body, std::size_t stackBytes) {
    MutexLock lock(mutex_);
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    ++active_;
    const bool started = w->thread.Start(
        [this, w, body = std::move(body)] {
            body();
            --active_;
            w->finished = true;
        },
        stackBytes);
    if (!started) {
        --active_;
        return false;
    }
    workers_.push_back(std::move(worker));
    return true;
}

void WorkerThreads::Reap() { Join(Which::Finished); }

void WorkerThreads::JoinAll() { Join(Which::All); }

void WorkerThreads::Join(Which which) {
    MutexLock lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (which == Which::All || (*it)->finished) {
            (*it)->thread.Join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillet::platform
