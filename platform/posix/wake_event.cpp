#include "platform/wake_event.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillet::platform {

std::optional<WakeEvent> WakeEvent::Create() {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return std::nullopt;
    return WakeEvent(fd);
}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

WakeEvent::WakeEvent(WakeEvent&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

WakeEvent& WakeEvent::operator=(WakeEvent&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(static_cast<int>(fd_));
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void WakeEvent::Set() const {
    const std::uint64_t one = 1;
    // The counter only grows; a full one (never reached) would still be readable.
    (void)!::write(static_cast<int>(fd_), &one, sizeof one);
}

void WakeEvent::Clear() const {
    std::uint64_t count = 0;
    (void)!::read(static_cast<int>(fd_), &count, sizeof count);
}

}  // namespace quillet::platform
