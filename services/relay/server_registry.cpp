#include "services/relay/server_registry.h"

#include "shared/identifier_case.h"

#include <iterator>
#include <vector>

namespace quillet::relay {

bool ServerRegistry::Add(const std::string& identifier, platform::TcpSocket socket) {
    platform::MutexLock lock(mutex_);
    if (count_ >= total_ && Queued(identifier) < spares_) return false;
    auto& queue = waiting_[UpperIdentifier(identifier)];
    queue.push_back(std::move(socket));
    ++count_;
    while (queue.size() > spares_) {
        queue.pop_front();
        --count_;
    }
    return true;
}

std::size_t ServerRegistry::DropClosed() {
    platform::MutexLock lock(mutex_);
    std::vector<platform::PollRequest> requests;
    requests.reserve(count_);
    for (const auto& [identifier, queue] : waiting_)
        for (const auto& s : queue) requests.push_back({&s, true, false});
    if (requests.empty() || !platform::PollSockets(requests, 0)) return 0;
    std::size_t dropped = 0, at = 0;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        auto& queue = it->second;
        std::deque<platform::TcpSocket> kept;
        for (auto& s : queue) {
            const platform::PollRequest& r = requests[at++];
            if (r.readable || r.failed) ++dropped;
            else kept.push_back(std::move(s));
        }
        queue = std::move(kept);
        it = queue.empty() ? waiting_.erase(it) : std::next(it);
    }
    count_ -= dropped;
    return dropped;
}

std::optional<platform::TcpSocket> ServerRegistry::Take(const std::string& identifier) {
    platform::MutexLock lock(mutex_);
    auto it = waiting_.find(UpperIdentifier(identifier));
    if (it == waiting_.end()) return std::nullopt;
    auto& queue = it->second;
    while (!queue.empty()) {
        platform::TcpSocket s = std::move(queue.front());
        queue.pop_front();
        --count_;
        if (s.IsOpen() && !s.WaitReadable(0)) {
            if (queue.empty()) waiting_.erase(it);
            return s;
        }
    }
    waiting_.erase(it);
    return std::nullopt;
}

bool ServerRegistry::HasRoomFor(const std::string& identifier) const {
    platform::MutexLock lock(mutex_);
    return count_ < total_ || Queued(identifier) >= spares_;
}

std::size_t ServerRegistry::Queued(const std::string& identifier) const {
    auto it = waiting_.find(UpperIdentifier(identifier));
    return it == waiting_.end() ? 0 : it->second.size();
}

std::size_t ServerRegistry::Waiting(const std::string& identifier) const {
    platform::MutexLock lock(mutex_);
    return Queued(identifier);
}

}  // namespace quillet::relay
