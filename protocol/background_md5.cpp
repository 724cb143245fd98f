#include "protocol/background_md5.h"

#include "shared/md5.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol::batch {

BackgroundMd5::BackgroundMd5() : slots_(kSlots) {
    for (Slot& s : slots_) s.bytes.resize(kSlotSize);
    worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

BackgroundMd5::~BackgroundMd5() {
    worker_.request_stop();
    changed_.notify_all();
}

void BackgroundMd5::Add(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return filled_ - hashed_ < kSlots; });
            slot = &slots_[filled_ % kSlots];
        }
        // The slot is outside [hashed_, filled_): the worker does not touch it until it is handed over.
        const std::size_t n = std::min(kSlotSize, bytes.size() - at);
        std::memcpy(slot->bytes.data(), bytes.data() + at, n);
        slot->used = n;
        at += n;
        {
            std::lock_guard lock(mutex_);
            ++filled_;
        }
        changed_.notify_all();
    }
}

std::string BackgroundMd5::Final() {
    std::unique_lock lock(mutex_);
    finalAsked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return finalReady_; });
    return result_;
}

void BackgroundMd5::Work(std::stop_token stop) {
    Md5 md5;
    for (;;) {
        const Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] { return hashed_ < filled_ || finalAsked_; })) return;
            if (hashed_ == filled_) {
                std::uint8_t sum[16];
                md5.Final(sum);
                result_ = HexLower(sum, sizeof sum);
                finalReady_ = true;
                changed_.notify_all();
                return;
            }
            slot = &slots_[hashed_ % kSlots];
        }
        md5.Update(slot->bytes.data(), slot->used);
        {
            std::lock_guard lock(mutex_);
            ++hashed_;
        }
        changed_.notify_all();
    }
}

}  // namespace quillet::protocol::batch
