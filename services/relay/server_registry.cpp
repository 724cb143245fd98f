#include "services/relay/server_registry.h"

#include "shared/identifier_case.h"

namespace quillet::relay {

void ServerRegistry::Add(const std::string& identifier, platform::TcpSocket socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = waiting_[UpperIdentifier(identifier)];
    queue.push_back(std::move(socket));
    while (queue.size() > spares_) queue.pop_front();
}

std::optional<platform::TcpSocket> ServerRegistry::Take(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = waiting_.find(UpperIdentifier(identifier));
    if (it == waiting_.end()) return std::nullopt;
    auto& queue = it->second;
    while (!queue.empty()) {
        platform::TcpSocket s = std::move(queue.front());
        queue.pop_front();
        if (s.IsOpen() && !s.WaitReadable(0)) return s;
    }
    waiting_.erase(it);
    return std::nullopt;
}

std::size_t ServerRegistry::Waiting(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = waiting_.find(UpperIdentifier(identifier));
    return it == waiting_.end() ? 0 : it->second.size();
}

}  // namespace quillet::relay
