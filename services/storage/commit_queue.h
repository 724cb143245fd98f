#pragma once
// CommitQueue: the files of a batch put that are whole and checked, handed to one thread that
// makes them durable and confirms them, while the connection's thread goes on taking data and
// acknowledging it. The window of the sender thus moves with what has arrived, not with the disc;
// only the confirmations wait for the flush. What has piled up while a flush ran is committed
// together, so a slow disc gets fewer, larger flushes.
//
// Bounded: Push waits while more than maxWaiting items are queued (their temporary files and disc
// reservations are held meanwhile). Items are committed in the order pushed. Not copyable; the
// destructor commits what is still queued and joins the thread.

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::storage {

template <typename Item>
class CommitQueue {
public:
    // commit makes the items durable and answers them; false once its answers could not be sent.
    // It runs on the queue's thread, never on two at once.
    using Commit = std::function<bool(std::vector<Item>&)>;

    CommitQueue(Commit commit, std::size_t maxWaiting) : commit_(std::move(commit)), maxWaiting_(maxWaiting) {}
    ~CommitQueue() { (void)Drain(); Stop(); }
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    // Queues items for the thread (started on first use). Without a thread they are committed
    // here. false once a commit has failed: the batch cannot be answered any more.
    [[nodiscard]] bool Push(std::vector<Item>&& items) {
        if (items.empty()) return Healthy();
        if (!StartThread()) {
            const bool ok = commit_(items);
            platform::MutexLock lock(mutex_);
            failed_ = failed_ || !ok;
            return !failed_;
        }
        platform::MutexLock lock(mutex_);
        while (!failed_ && waiting_.size() >= maxWaiting_) lock.Wait(changed_);
        for (Item& item : items) waiting_.push_back(std::move(item));
        changed_.notify_all();
        return !failed_;
    }

    // Waits until everything pushed has been committed. false when a commit failed.
    [[nodiscard]] bool Drain() {
        platform::MutexLock lock(mutex_);
        while (thread_.joinable() && (!waiting_.empty() || busy_)) lock.Wait(changed_);
        return !failed_;
    }

private:
    [[nodiscard]] bool Healthy() {
        platform::MutexLock lock(mutex_);
        return !failed_;
    }

    bool StartThread() {
        if (thread_.joinable()) return true;
        if (noThread_) return false;
        try {
            thread_ = std::jthread([this] { Serve(); });
        } catch (const std::system_error&) {
            noThread_ = true;
            return false;
        }
        return true;
    }

    void Serve() {
        platform::MutexLock lock(mutex_);
        for (;;) {
            while (!stop_ && waiting_.empty()) lock.Wait(changed_);
            if (waiting_.empty()) return;  // stopping with nothing left
            std::vector<Item> taken = std::move(waiting_);
            waiting_.clear();
            busy_ = true;
            changed_.notify_all();  // room for the receiver again
            lock.Unlock();
            const bool ok = commit_(taken);
            lock.Lock();
            busy_ = false;
            failed_ = failed_ || !ok;
            changed_.notify_all();
        }
    }

    void Stop() {
        {
            platform::MutexLock lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    Commit commit_;
    const std::size_t maxWaiting_;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    std::vector<Item> waiting_ GUARDED_BY(mutex_);
    bool busy_ GUARDED_BY(mutex_) = false;
    bool failed_ GUARDED_BY(mutex_) = false;
    bool stop_ GUARDED_BY(mutex_) = false;
    bool noThread_ = false;  // touched by the pushing thread only
    // Last: joined before anything it uses is destroyed.
    std::jthread thread_;
};

}  // namespace quillet::storage
