#include "services/storage/disk_reservations.h"

#include <utility>

namespace quillet::storage {

DiskReservations::Hold& DiskReservations::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        Release();
        owner_ = std::exchange(other.owner_, nullptr);
        bytes_ = other.bytes_;
    }
    return *this;
}

void DiskReservations::Hold::Release() {
    if (owner_ == nullptr) return;
    {
        platform::MutexLock lock(owner_->mutex_);
        owner_->held_ -= bytes_;
    }
    owner_ = nullptr;
}

DiskReservations::Hold DiskReservations::TryHold(std::int64_t freeBytes, std::int64_t reserveBytes,
                                                 std::int64_t bytes) {
    if (bytes < 0 || freeBytes < 0) return {};
    platform::MutexLock lock(mutex_);
    // Subtractions only: no sum of outside values can overflow.
    if (freeBytes - held_ - reserveBytes < bytes) return {};
    held_ += bytes;
    return Hold(this, bytes);
}

std::int64_t DiskReservations::Held() const {
    platform::MutexLock lock(mutex_);
    return held_;
}

}  // namespace quillet::storage
