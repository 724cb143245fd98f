#include "protocol/bandwidth_limiter.h"

#include <algorithm>

namespace quillet::protocol {
namespace {

// A grant is about a sixteenth of a second's budget: small enough that parallel streams share
// the rate evenly, large enough that a slow limit does not cost a system call per byte.
constexpr std::uint64_t kSmallestGrant = 1024;
constexpr std::uint64_t kLargestGrant = 256 * 1024;

std::uint64_t Grant(std::uint64_t rate) { return std::clamp(rate / 16, kSmallestGrant, kLargestGrant); }

// What an idle bucket saves up: two grants, so that an idle spell does not buy a long burst.
double Burst(std::uint64_t rate) { return 2.0 * static_cast<double>(Grant(rate)); }

}  // namespace

void BandwidthLimiter::SetRate(std::uint64_t bytesPerSecond) {
    {
        platform::MutexLock lock(mutex_);
        const Clock::time_point now = Clock::now();
        Refill(now);  // what the old rate earned stays earned
        rate_ = bytesPerSecond;
        // No debt survives the end of a limit, and no saving is larger than the new burst.
        balance_ = rate_ == 0 ? 0.0 : std::min(balance_, Burst(rate_));
        refilled_ = now;
        limited_.store(rate_ != 0);
        changes_.fetch_add(1);
    }
    stop_.Notify();
}

std::uint64_t BandwidthLimiter::Rate() const {
    platform::MutexLock lock(mutex_);
    return rate_;
}

std::size_t BandwidthLimiter::Take(std::size_t wanted) {
    if (wanted == 0) return 0;
    if (!limited_.load()) return wanted;
    platform::MutexLock lock(mutex_);
    for (;;) {
        if (rate_ == 0) return wanted;
        const Clock::time_point now = Clock::now();
        Refill(now);
        if (balance_ > 0) {
            const std::size_t grant = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, Grant(rate_)));
            balance_ -= static_cast<double>(grant);
            return grant;
        }
        // Only a take that would wait ends on a stop: what is already paid for still moves, so
        // that a connection's last frames after a stop leave as they did without a limit.
        if (stop_.IsSet()) return 0;
        // Until the debt is paid and one byte more is earned.
        const std::chrono::duration<double> debt((1.0 - balance_) / static_cast<double>(rate_));
        const Clock::time_point paid = now + std::chrono::duration_cast<Clock::duration>(debt);
        const std::uint64_t seen = changes_.load();
        lock.Unlock();
        (void)stop_.WaitUntil(paid, [this, seen] { return changes_.load() != seen; });
        lock.Lock();
    }
}

void BandwidthLimiter::GiveBack(std::size_t unused) {
    if (!limited_.load()) return;
    platform::MutexLock lock(mutex_);
    if (rate_ == 0) return;
    Refill(Clock::now());
    balance_ = std::min(balance_ + static_cast<double>(unused), Burst(rate_));
}

void BandwidthLimiter::Charge(std::size_t moved) {
    if (!limited_.load()) return;
    platform::MutexLock lock(mutex_);
    if (rate_ == 0) return;
    Refill(Clock::now());
    balance_ -= static_cast<double>(moved);
}

void BandwidthLimiter::Refill(Clock::time_point now) {
    if (rate_ != 0 && now > refilled_) {
        const double earned = std::chrono::duration<double>(now - refilled_).count() * static_cast<double>(rate_);
        balance_ = std::min(balance_ + earned, Burst(rate_));
    }
    refilled_ = now;
}

}  // namespace quillet::protocol
