#include "services/storage/connection_sources.h"

#include <algorithm>
#include <utility>

namespace quillet::storage {

ConnectionSources::Ticket ConnectionSources::Admit(const std::string& address, int limit) {
    return waiting_.Admit(address, limit);
}

std::chrono::milliseconds ConnectionSources::LoginFailed(const std::string& address, Clock::time_point now) {
    platform::MutexLock lock(mutex_);
    auto it = failures_.find(address);
    if (it == failures_.end()) {
        if (failures_.size() >= kRememberedAddresses) {
            const auto oldest = std::min_element(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            });
            failures_.erase(oldest);
        }
        it = failures_.emplace(address, Failures{}).first;
    }
    Failures& f = it->second;
    if (f.count > 0 && now - f.last > failureMemory_) f.count = 0;
    f.count = std::min(f.count + 1, 16);
    f.last = now;
    std::chrono::milliseconds pause = firstPause_;
    for (int i = 1; i < f.count && pause < longestPause_; ++i) pause *= 2;
    return std::min(pause, longestPause_);
}

void ConnectionSources::LoginSucceeded(const std::string& address) {
    platform::MutexLock lock(mutex_);
    failures_.erase(address);
}

}  // namespace quillet::storage
