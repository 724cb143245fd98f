#include "services/common/address_count.h"

#include <utility>

namespace quillet::service {

AddressCount::Ticket::Ticket(Ticket&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), address_(std::move(other.address_)) {}

AddressCount::Ticket& AddressCount::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        Release();
        owner_ = std::exchange(other.owner_, nullptr);
        address_ = std::move(other.address_);
    }
    return *this;
}

void AddressCount::Ticket::Release() {
    if (owner_ == nullptr) return;
    {
        platform::MutexLock lock(owner_->mutex_);
        const auto it = owner_->held_.find(address_);
        if (it != owner_->held_.end() && --it->second <= 0) owner_->held_.erase(it);
    }
    owner_ = nullptr;
}

AddressCount::Ticket AddressCount::Admit(const std::string& address, int limit) {
    platform::MutexLock lock(mutex_);
    const auto it = held_.find(address);
    const int held = it == held_.end() ? 0 : it->second;
    if (held >= limit) return {};
    ++held_[address];
    return Ticket(this, address);
}

}  // namespace quillet::service
