#include "client/sync/probe_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillet::sync {

ProbeAhead::ProbeAhead(std::vector<std::string> paths, int threads)
    : paths_(std::move(paths)), probes_(paths_.size()) {
    try {
        for (int i = 0; i < threads; ++i) lookers_.emplace_back([this] { Look(); });
    } catch (const std::system_error&) {
        // Fewer lookers, or none: Take looks itself at what no looker took.
    }
}

ProbeAhead::~ProbeAhead() {
    {
        platform::MutexLock lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    lookers_.clear();
}

void ProbeAhead::Look() {
    platform::MutexLock lock(mutex_);
    for (;;) {
        while (!stop_ && next_ < paths_.size() && next_ >= asked_ + kAhead) lock.Wait(changed_);
        if (stop_ || next_ >= paths_.size()) return;
        const std::size_t index = next_++;
        lock.Unlock();
        const platform::SendProbe probe = platform::ProbeForSending(paths_[index]);
        lock.Lock();
        probes_[index] = probe;
        changed_.notify_all();
    }
}

platform::SendProbe ProbeAhead::Take(const std::string& path) {
    platform::MutexLock lock(mutex_);
    const std::size_t end = std::min(paths_.size(), asked_ + kAhead);
    std::size_t index = asked_;
    while (index < end && paths_[index] != path) ++index;
    if (index == end) {
        lock.Unlock();
        return platform::ProbeForSending(path);
    }
    asked_ = index + 1;
    changed_.notify_all();  // room ahead for the lookers
    // Not taken by any looker yet (none could start, or they are behind): looked at here.
    if (index >= next_) {
        next_ = index + 1;
        lock.Unlock();
        return platform::ProbeForSending(path);
    }
    while (!probes_[index]) lock.Wait(changed_);
    return *probes_[index];
}

}  // namespace quillet::sync
