#pragma once
// The disc space that accepted uploads will still take: each upload holds its declared size (its
// packed copy and its unpacked copy) from its acceptance until it is stored or dropped, so that
// uploads accepted side by side cannot together eat the disc reserve. Thread-safe; the holds
// must not outlive the object.

#include "platform/mutex.h"

#include <cstdint>

namespace quillet::storage {

class DiskReservations {
public:
    // Some bytes held; given back when released, replaced or destroyed. Move-only.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { Release(); }
        Hold(Hold&& other) noexcept : owner_(other.owner_), bytes_(other.bytes_) { other.owner_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        void Release();
        [[nodiscard]] bool Holds() const { return owner_ != nullptr; }

    private:
        friend class DiskReservations;
        Hold(DiskReservations* owner, std::int64_t bytes) : owner_(owner), bytes_(bytes) {}
        DiskReservations* owner_ = nullptr;
        std::int64_t bytes_ = 0;
    };

    DiskReservations() = default;
    DiskReservations(const DiskReservations&) = delete;
    DiskReservations& operator=(const DiskReservations&) = delete;

    // Holds bytes when freeBytes, less everything held and less bytes, still leaves reserveBytes;
    // an empty hold (Holds() false) otherwise. Bytes already written by running uploads count in
    // freeBytes as well as in their holds: the error is on the safe side.
    [[nodiscard]] Hold TryHold(std::int64_t freeBytes, std::int64_t reserveBytes, std::int64_t bytes);
    [[nodiscard]] std::int64_t Held() const;

private:
    mutable platform::Mutex mutex_;
    std::int64_t held_ GUARDED_BY(mutex_) = 0;
};

}  // namespace quillet::storage
