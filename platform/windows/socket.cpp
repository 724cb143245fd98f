#include "platform/socket.h"

#include "platform/wake_event.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>

namespace quillet::platform {
namespace {

// Winsock must be started once per process before any call; it stays up until the process ends.
bool WinsockReady() {
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

SOCKET Native(std::intptr_t fd) { return static_cast<SOCKET>(fd); }

std::intptr_t NewSocket() {
    if (!WinsockReady()) return -1;
    // Not inherited by programs this one starts.
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return -1;
    u_long on = 1;
    if (::ioctlsocket(s, FIONBIO, &on) != 0) {
        ::closesocket(s);
        return -1;
    }
    return static_cast<std::intptr_t>(s);
}

int PollFor(std::intptr_t fd, short events, int timeoutMs, short& revents) {
    WSAPOLLFD p{Native(fd), events, 0};
    const int r = ::WSAPoll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    revents = p.revents;
    return r;
}

bool ResolveIpv4(const std::string& host, in_addr& out) {
    if (!WinsockReady()) return false;
    if (::inet_pton(AF_INET, host.c_str(), &out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
    out = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    ::freeaddrinfo(list);
    return true;
}

int Count(std::size_t count) { return count > INT_MAX ? INT_MAX : static_cast<int>(count); }

}  // namespace

ConnectFailure ClassifyConnectError(int systemError) {
    switch (systemError) {
        case WSAECONNREFUSED: return ConnectFailure::Refused;
        case WSAEHOSTUNREACH: return ConnectFailure::NoRoute;
        case WSAENETUNREACH: return ConnectFailure::NetworkUnreachable;
        case WSAETIMEDOUT: return ConnectFailure::TimedOut;
        case kHostNameNotFound: return ConnectFailure::NameNotFound;
        default: return ConnectFailure::Other;
    }
}

bool ConnectionLost(int systemError) {
    return systemError == WSAECONNRESET || systemError == WSAECONNABORTED || systemError == WSAENOTCONN ||
           systemError == WSAESHUTDOWN || systemError == WSAENETRESET;
}

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_), lastError_(other.lastError_) { other.fd_ = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        lastError_ = other.lastError_;
        other.fd_ = -1;
    }
    return *this;
}

bool TcpSocket::Create() {
    Close();
    fd_ = NewSocket();
    if (fd_ < 0) lastError_ = ::WSAGetLastError();
    return fd_ >= 0;
}

bool TcpSocket::SetBufferSizes(int sendBytes, int receiveBytes) {
    if (fd_ < 0) return false;
    const bool ok = ::setsockopt(Native(fd_), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBytes),
                                 sizeof sendBytes) == 0;
    if (!ok) lastError_ = ::WSAGetLastError();
    const bool ok2 = ::setsockopt(Native(fd_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBytes),
                                  sizeof receiveBytes) == 0;
    if (!ok2) lastError_ = ::WSAGetLastError();
    return ok && ok2;
}

bool TcpSocket::SetNoDelay() {
    if (fd_ < 0) return false;
    const BOOL on = TRUE;
    if (::setsockopt(Native(fd_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) == 0)
        return true;
    lastError_ = ::WSAGetLastError();
    return false;
}

bool TcpSocket::BindLocal(const std::string& address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (fd_ < 0 || ::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return false;
    if (::bind(Native(fd_), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
    lastError_ = ::WSAGetLastError();
    return false;
}

std::string TcpSocket::PeerAddress() const {
    sockaddr_in peer{};
    int length = sizeof peer;
    if (fd_ < 0 || ::getpeername(Native(fd_), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) ? text : std::string();
}

bool TcpSocket::StartConnect(const std::string& host, std::uint16_t port) {
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!ResolveIpv4(host, address.sin_addr)) {
        lastError_ = kHostNameNotFound;
        return false;
    }
    if (::connect(Native(fd_), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) return true;
    lastError_ = error;
    return false;
}

bool TcpSocket::WaitConnected(int timeoutMs) {
    if (fd_ < 0) return false;
    // select, not WSAPoll: older systems' WSAPoll does not report a refused connection at all.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(Native(fd_), &writable);
    FD_SET(Native(fd_), &failed);
    const int ms = timeoutMs < 0 ? 0 : timeoutMs;
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    const int r = ::select(0, nullptr, &writable, &failed, &wait);
    if (r <= 0) {
        lastError_ = r == 0 ? WSAETIMEDOUT : ::WSAGetLastError();
        return false;
    }
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(Native(fd_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        error = ::WSAGetLastError();
    if (error == 0 && FD_ISSET(Native(fd_), &failed)) error = WSAECONNREFUSED;
    if (error != 0) {
        lastError_ = error;
        return false;
    }
    return true;
}

IoResult TcpSocket::Send(const void* data, std::size_t count) {
    if (fd_ < 0) return {IoResult::Kind::Failed, 0, WSAENOTSOCK};
    const int n = ::send(Native(fd_), static_cast<const char*>(data), Count(count), 0);
    if (n >= 0) return {IoResult::Kind::Done, static_cast<std::size_t>(n), 0};
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {IoResult::Kind::WouldBlock, 0, 0};
    lastError_ = error;
    return {IoResult::Kind::Failed, 0, error};
}

IoResult TcpSocket::Receive(void* buffer, std::size_t count) {
    if (fd_ < 0) return {IoResult::Kind::Failed, 0, WSAENOTSOCK};
    if (count == 0) return {IoResult::Kind::WouldBlock, 0, 0};
    const int n = ::recv(Native(fd_), static_cast<char*>(buffer), Count(count), 0);
    if (n > 0) return {IoResult::Kind::Done, static_cast<std::size_t>(n), 0};
    if (n == 0) return {IoResult::Kind::PeerClosed, 0, 0};
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {IoResult::Kind::WouldBlock, 0, 0};
    // After Shutdown the receive side is closed: no more data will come.
    if (error == WSAESHUTDOWN) return {IoResult::Kind::PeerClosed, 0, 0};
    lastError_ = error;
    return {IoResult::Kind::Failed, 0, error};
}

bool TcpSocket::Wait(short events, int timeoutMs) {
    if (fd_ < 0) return false;
    short revents = 0;
    return PollFor(fd_, events, timeoutMs, revents) > 0;
}

bool TcpSocket::WaitReadable(int timeoutMs) { return Wait(POLLRDNORM, timeoutMs); }
bool TcpSocket::WaitWritable(int timeoutMs) { return Wait(POLLWRNORM, timeoutMs); }

void TcpSocket::Shutdown() {
    if (fd_ >= 0) ::shutdown(Native(fd_), SD_BOTH);
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        ::closesocket(Native(fd_));
        fd_ = -1;
    }
}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(const std::string& address, std::uint16_t port, int backlog) {
    Close();
    failure_ = Failure::None;
    const std::intptr_t fd = NewSocket();
    if (fd < 0) {
        failure_ = Failure::Other;
        return false;
    }
    // Exclusive use: on Windows SO_REUSEADDR would let another program bind the same port.
    const BOOL on = TRUE;
    ::setsockopt(Native(fd), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    int length = sizeof a;
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
        ::closesocket(Native(fd));
        failure_ = Failure::NotAnAddress;
        return false;
    }
    if (::bind(Native(fd), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Native(fd), backlog) != 0 ||
        ::getsockname(Native(fd), reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        const int error = ::WSAGetLastError();
        ::closesocket(Native(fd));
        failure_ = error == WSAEADDRINUSE      ? Failure::InUse
                   : error == WSAEACCES        ? Failure::NoPermission
                   : error == WSAEADDRNOTAVAIL ? Failure::AddressNotHere
                                               : Failure::Other;
        return false;
    }
    fd_ = fd;
    port_ = ntohs(a.sin_port);
    return true;
}

std::optional<TcpSocket> TcpListener::Accept(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    short revents = 0;
    if (PollFor(fd_, POLLRDNORM, timeoutMs, revents) <= 0) return std::nullopt;
    // The accepted socket takes the listener's non-blocking mode and its inheritance flag.
    const SOCKET s = ::accept(Native(fd_), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        // Out of sockets or memory: the peer stays queued and the listener readable; waiting out
        // the time-out keeps the caller's loop from spinning.
        const int error = ::WSAGetLastError();
        if (error == WSAEMFILE || error == WSAENOBUFS)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
        return std::nullopt;
    }
    return TcpSocket(static_cast<std::intptr_t>(s));
}

void TcpListener::Close() {
    if (fd_ >= 0) {
        ::closesocket(Native(fd_));
        fd_ = -1;
    }
}

bool PollSockets(std::span<PollRequest> requests, int timeoutMs) {
    std::vector<WSAPOLLFD> fds;
    std::vector<std::size_t> index;
    fds.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        PollRequest& r = requests[i];
        r.readable = r.writable = r.failed = false;
        const std::intptr_t fd = r.socket != nullptr     ? r.socket->fd_
                                 : r.listener != nullptr ? r.listener->fd_
                                 : r.wake != nullptr     ? r.wake->fd_
                                                         : -1;
        if (fd < 0 || (!r.wantRead && !r.wantWrite)) continue;
        short events = 0;
        if (r.wantRead) events |= POLLRDNORM;
        if (r.wantWrite) events |= POLLWRNORM;
        fds.push_back(WSAPOLLFD{Native(fd), events, 0});
        index.push_back(i);
    }
    if (fds.empty()) return false;
    const int n = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs < 0 ? 0 : timeoutMs);
    if (n <= 0) return false;
    for (std::size_t k = 0; k < fds.size(); ++k) {
        PollRequest& r = requests[index[k]];
        const short re = fds[k].revents;
        r.failed = (re & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        r.readable = r.wantRead && (re & (POLLRDNORM | POLLERR | POLLHUP)) != 0;
        r.writable = r.wantWrite && (re & POLLWRNORM) != 0;
    }
    return true;
}

}  // namespace quillet::platform
