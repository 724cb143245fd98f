#pragma once
// The web service's worker pool: a fixed number of threads that take the newest connection
// first. Connections that only sit idle (each holds a worker until the read time-out ends it)
// then cannot hold back a real request that arrives behind a thousand of them. Every connection
// is served in the end, so none is left open. Thread-safe.

#include "platform/mutex.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace quillet::web {

class NewestFirstQueue : public httplib::TaskQueue {
public:
    explicit NewestFirstQueue(std::size_t threads);
    ~NewestFirstQueue() override = default;
    NewestFirstQueue(const NewestFirstQueue&) = delete;
    NewestFirstQueue& operator=(const NewestFirstQueue&) = delete;

    void enqueue(std::function<void()> task) override;
    // Serves what is queued, then joins the threads.
    void shutdown() override;

private:
    void Work();

    platform::Mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::vector<std::thread> threads_;
};

}  // namespace quillet::web
