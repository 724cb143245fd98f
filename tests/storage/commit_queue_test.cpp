#include "services/storage/commit_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace quillet::storage {
namespace {

// What the commit thread was given, in order, and a gate that holds it until the test opens it.
class Recorder {
public:
    bool Commit(std::vector<int>& items) {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        for (int i : items) committed_.push_back(i);
        ++commits_;
        items.clear();
        return !failing_;
    }
    void WaitUntilEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Fail() {
        std::lock_guard lock(mutex_);
        failing_ = true;
    }
    std::vector<int> Committed() {
        std::lock_guard lock(mutex_);
        return committed_;
    }
    int Commits() {
        std::lock_guard lock(mutex_);
        return commits_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> committed_;
    int commits_ = 0;
    bool entered_ = false;
    bool open_ = true;
    bool failing_ = false;
};

TEST(CommitQueueTest, EveryItemIsCommittedInTheOrderPushed) {
    Recorder recorder;
    CommitQueue<int> queue([&recorder](std::vector<int>& items) { return recorder.Commit(items); }, 100);
    for (int group = 0; group < 5; ++group) ASSERT_TRUE(queue.Push({group * 3, group * 3 + 1, group * 3 + 2}));
    ASSERT_TRUE(queue.Drain());
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(i);
    EXPECT_EQ(recorder.Committed(), expected);
}

TEST(CommitQueueTest, GroupsPushedDuringACommitAreCommittedTogether) {
    Recorder recorder;
    recorder.Close();
    CommitQueue<int> queue([&recorder](std::vector<int>& items) { return recorder.Commit(items); }, 100);
    ASSERT_TRUE(queue.Push({1}));
    recorder.WaitUntilEntered();
    // The pusher is not held while the first commit waits on its gate.
    ASSERT_TRUE(queue.Push({2}));
    ASSERT_TRUE(queue.Push({3}));
    recorder.Open();
    ASSERT_TRUE(queue.Drain());
    EXPECT_EQ(recorder.Committed(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder.Commits(), 2);
}

TEST(CommitQueueTest, AFailedCommitFailsTheDrainAndLaterPushes) {
    Recorder recorder;
    recorder.Fail();
    CommitQueue<int> queue([&recorder](std::vector<int>& items) { return recorder.Commit(items); }, 100);
    (void)queue.Push({1});  // whether it already sees the failure depends on the thread
    EXPECT_FALSE(queue.Drain());
    EXPECT_FALSE(queue.Push({2}));
}

TEST(CommitQueueTest, WhatIsQueuedAtDestructionIsStillCommitted) {
    Recorder recorder;
    {
        CommitQueue<int> queue([&recorder](std::vector<int>& items) { return recorder.Commit(items); }, 100);
        ASSERT_TRUE(queue.Push({7, 8}));
    }
    EXPECT_EQ(recorder.Committed(), (std::vector<int>{7, 8}));
}

TEST(CommitQueueTest, ADrainWithNothingPushedReturnsAtOnce) {
    Recorder recorder;
    CommitQueue<int> queue([&recorder](std::vector<int>& items) { return recorder.Commit(items); }, 100);
    EXPECT_TRUE(queue.Drain());
    EXPECT_EQ(recorder.Commits(), 0);
}

}  // namespace
}  // namespace quillet::storage
