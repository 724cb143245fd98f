#pragma once
// BandwidthLimiter: one direction's byte budget for every connection of a process, a token bucket
// that sockets draw from where their bytes meet the kernel. Many threads take from one object at
// once; the long-term rate holds whatever their number, because a grant may leave the bucket in
// debt and every later taker waits that debt out. Waits end at once when the stop signal is set
// or the rate changes. Safe to use from any thread; the stop signal must outlive this object.

#include "platform/mutex.h"
#include "platform/stop_signal.h"
#include "platform/thread_annotations.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillet::protocol {

class BandwidthLimiter {
public:
    explicit BandwidthLimiter(platform::StopSignal& stop) : stop_(stop) {}
    BandwidthLimiter(const BandwidthLimiter&) = delete;
    BandwidthLimiter& operator=(const BandwidthLimiter&) = delete;

    // Bytes per second; 0: no limit. Takers that wait see the new rate at once.
    void SetRate(std::uint64_t bytesPerSecond);
    [[nodiscard]] std::uint64_t Rate() const;

    // Waits while the bucket is in debt, then grants up to wanted bytes (a small share of a
    // second's budget at a time, so that streams take turns); without a limit all of wanted at
    // once. 0 only when the stop signal is set while the bucket is in debt (or wanted is 0): the
    // caller moves nothing.
    [[nodiscard]] std::size_t Take(std::size_t wanted);
    // Gives back what a grant did not move (a short send, a receive that found less).
    void GiveBack(std::size_t unused);
    // Counts bytes that moved without a grant (a read that must not wait); later takers pay.
    void Charge(std::size_t moved);

private:
    using Clock = std::chrono::steady_clock;

    // Adds what the rate earned since the last refill, up to a burst. Call with mutex_ held.
    void Refill(Clock::time_point now) REQUIRES(mutex_);

    platform::StopSignal& stop_;
    mutable platform::Mutex mutex_;
    std::uint64_t rate_ GUARDED_BY(mutex_) = 0;
    double balance_ GUARDED_BY(mutex_) = 0;  // bytes that may move now; below zero a debt
    Clock::time_point refilled_ GUARDED_BY(mutex_) = Clock::now();
    // Counts the rate changes, so that a waiting taker knows to look again.
    std::atomic<std::uint64_t> changes_{0};
    // Whether rate_ is above 0: without a limit, the sockets' every send and receive passes
    // without taking the lock.
    std::atomic<bool> limited_{false};
};

}  // namespace quillet::protocol
