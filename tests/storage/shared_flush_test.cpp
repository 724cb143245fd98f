#include "services/storage/shared_flush.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::storage {
namespace {

// A file system whose flushes wait at a gate the test opens one at a time, and answer as told.
class GatedFlush {
public:
    bool Flush(const std::string& path) {
        std::unique_lock lock(mutex_);
        started_.push_back(path);
        const std::size_t mine = started_.size();
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= mine; });
        return answer_;
    }
    // Waits until count flushes have begun.
    void WaitStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    void ReleaseOne(bool answer) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        ++released_;
        changed_.notify_all();
    }
    void ReleaseAll(bool answer) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        released_ = SIZE_MAX;
        changed_.notify_all();
    }
    std::vector<std::string> Started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    std::size_t released_ = 0;
    bool answer_ = true;
};

class SharedFlushTest : public ::testing::Test {
protected:
    GatedFlush disc_;
    SharedFlush flushes_{[this](const std::string& path) { return disc_.Flush(path); }};

    std::future<bool> FlushAsync(const std::string& path) {
        return std::async(std::launch::async, [this, path] { return flushes_.Flush(path); });
    }
};

TEST_F(SharedFlushTest, ACallerArrivingDuringAFlushIsNotAnsweredByIt) {
    auto first = FlushAsync("/data");
    disc_.WaitStarted(1);
    // This one wrote after the running flush began, which cannot vouch for its data: the failure
    // of that flush is not its answer, the flush after it is.
    auto second = FlushAsync("/data");
    disc_.ReleaseOne(false);
    EXPECT_FALSE(first.get());
    disc_.ReleaseAll(true);
    EXPECT_TRUE(second.get());
    EXPECT_EQ(disc_.Started().size(), 2u);
}

TEST_F(SharedFlushTest, AFailedFlushFailsTheCallersItCoveredAndTheNextCallerTriesAgain) {
    auto first = FlushAsync("/data");
    disc_.WaitStarted(1);
    disc_.ReleaseOne(false);
    EXPECT_FALSE(first.get());
    auto again = FlushAsync("/data");
    disc_.WaitStarted(2);
    disc_.ReleaseOne(true);
    EXPECT_TRUE(again.get());
}

TEST_F(SharedFlushTest, AFlushOfOnePathDoesNotAnswerForAnother) {
    auto data = FlushAsync("/data");
    disc_.WaitStarted(1);
    auto other = FlushAsync("/other");
    disc_.WaitStarted(2);  // not held behind the flush of /data
    disc_.ReleaseOne(true);
    disc_.ReleaseOne(true);
    EXPECT_TRUE(data.get());
    EXPECT_TRUE(other.get());
    const std::vector<std::string> started = disc_.Started();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0], started[1]);
}

}  // namespace
}  // namespace quillet::storage
