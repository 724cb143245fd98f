#include "services/relay/waiting_introductions.h"

#include <algorithm>
#include <utility>

namespace quillet::relay {

WaitingIntroductions::Place::Place(Place&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), number_(other.number_) {}

WaitingIntroductions::Place& WaitingIntroductions::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        Leave();
        owner_ = std::exchange(other.owner_, nullptr);
        number_ = other.number_;
    }
    return *this;
}

void WaitingIntroductions::Place::Leave() {
    if (owner_ == nullptr) return;
    owner_->Leave(number_);
    owner_ = nullptr;
}

WaitingIntroductions::Place WaitingIntroductions::Enter(const std::string& address, platform::TcpSocket& socket,
                                                        int share) {
    platform::MutexLock lock(mutex_);
    const auto it = perAddress_.find(address);
    if ((it == perAddress_.end() ? 0 : it->second) >= share) return {};
    ++perAddress_[address];
    const std::uint64_t number = next_++;
    queue_.push_back({number, address, &socket});
    return Place(this, number);
}

bool WaitingIntroductions::CloseOldestBut(const Place& but) {
    platform::MutexLock lock(mutex_);
    const auto oldest = std::find_if(queue_.begin(), queue_.end(), [&but](const Waiting& w) {
        return but.owner_ == nullptr || w.number != but.number_;
    });
    if (oldest == queue_.end()) return false;
    // Under the lock: the socket's thread cannot leave, and so cannot destroy it, meanwhile.
    oldest->socket->Shutdown();
    Remove(oldest);
    return true;
}

std::size_t WaitingIntroductions::Count() const {
    platform::MutexLock lock(mutex_);
    return queue_.size();
}

void WaitingIntroductions::Remove(std::list<Waiting>::iterator at) {
    const auto count = perAddress_.find(at->address);
    if (count != perAddress_.end() && --count->second <= 0) perAddress_.erase(count);
    queue_.erase(at);
}

void WaitingIntroductions::Leave(std::uint64_t number) {
    platform::MutexLock lock(mutex_);
    // A connection that was closed to make room has left already.
    const auto at = std::find_if(queue_.begin(), queue_.end(), [number](const Waiting& w) { return w.number == number; });
    if (at != queue_.end()) Remove(at);
}

}  // namespace quillet::relay
