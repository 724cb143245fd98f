#include "services/storage/connection_places.h"

#include "services/storage/connection.h"

#include <utility>

namespace quillet::storage {

ConnectionPlaces::Place::Place(Place&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_), session_(other.session_) {}

ConnectionPlaces::Place& ConnectionPlaces::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        Leave();
        owner_ = std::exchange(other.owner_, nullptr);
        id_ = other.id_;
        session_ = other.session_;
    }
    return *this;
}

void ConnectionPlaces::Place::Attach(Connection& link) {
    if (owner_ == nullptr || session_) return;
    platform::MutexLock lock(owner_->mutex_);
    const auto it = owner_->waiting_.find(id_);
    if (it != owner_->waiting_.end())
        it->second = &link;
    else
        link.Close();
}

bool ConnectionPlaces::Place::EnterSession() {
    if (owner_ == nullptr || session_) return true;
    platform::MutexLock lock(owner_->mutex_);
    if (owner_->waiting_.erase(id_) == 0) return false;
    ++owner_->sessions_;
    session_ = true;
    return true;
}

void ConnectionPlaces::Place::Leave() {
    if (owner_ == nullptr) return;
    {
        platform::MutexLock lock(owner_->mutex_);
        if (session_)
            --owner_->sessions_;
        else
            owner_->waiting_.erase(id_);
    }
    owner_ = nullptr;
}

ConnectionPlaces::Place ConnectionPlaces::Wait(int budget) {
    platform::MutexLock lock(mutex_);
    while (!waiting_.empty() && static_cast<int>(waiting_.size()) >= budget) {
        const auto oldest = waiting_.begin();
        // Its worker sees the connection closed and ends; its place is gone already.
        if (oldest->second != nullptr) oldest->second->Close();
        waiting_.erase(oldest);
    }
    const std::uint64_t id = next_++;
    waiting_.emplace(id, nullptr);
    return Place(this, id, false);
}

ConnectionPlaces::Place ConnectionPlaces::Session() {
    platform::MutexLock lock(mutex_);
    ++sessions_;
    return Place(this, next_++, true);
}

int ConnectionPlaces::Waiting() const {
    platform::MutexLock lock(mutex_);
    return static_cast<int>(waiting_.size());
}

int ConnectionPlaces::Sessions() const {
    platform::MutexLock lock(mutex_);
    return sessions_;
}

}  // namespace quillet::storage
