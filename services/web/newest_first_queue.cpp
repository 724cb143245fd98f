#include "services/web/newest_first_queue.h"

namespace quillet::web {

NewestFirstQueue::NewestFirstQueue(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

void NewestFirstQueue::enqueue(std::function<void()> task) {
    {
        platform::MutexLock lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void NewestFirstQueue::shutdown() {
    {
        platform::MutexLock lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void NewestFirstQueue::Work() {
    for (;;) {
        std::function<void()> task;
        {
            platform::MutexLock lock(mutex_);
            while (!stopping_ && tasks_.empty()) lock.Wait(wake_);
            if (tasks_.empty()) return;  // stopping, and nothing is left to serve
            task = std::move(tasks_.back());
            tasks_.pop_back();
        }
        task();
    }
}

}  // namespace quillet::web
