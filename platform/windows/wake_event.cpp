#include "platform/wake_event.h"

#include <winsock2.h>

namespace quillet::platform {
namespace {

// A datagram socket bound to the loopback and connected to itself: WSAPoll waits on sockets
// only, and a byte sent to itself makes it readable.
SOCKET SelfConnected() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return INVALID_SOCKET;
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long on = 1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 || ::ioctlsocket(s, FIONBIO, &on) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

std::optional<WakeEvent> WakeEvent::Create() {
    const SOCKET s = SelfConnected();
    if (s == INVALID_SOCKET) return std::nullopt;
    return WakeEvent(static_cast<std::intptr_t>(s));
}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) ::closesocket(static_cast<SOCKET>(fd_));
}

WakeEvent::WakeEvent(WakeEvent&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

WakeEvent& WakeEvent::operator=(WakeEvent&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::closesocket(static_cast<SOCKET>(fd_));
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void WakeEvent::Set() const {
    const char one = 1;
    (void)::send(static_cast<SOCKET>(fd_), &one, 1, 0);
}

void WakeEvent::Clear() const {
    char pending[64];
    while (::recv(static_cast<SOCKET>(fd_), pending, sizeof pending, 0) > 0) {
    }
}

}  // namespace quillet::platform
