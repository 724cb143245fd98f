#include "platform/socket.h"

#include "platform/wake_event.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace quillet::platform {
namespace {

// poll that survives signals by waiting only for the time that is left.
int PollFor(int fd, short events, int timeoutMs, short& revents) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        int left = timeoutMs < 0 ? -1
                                 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        deadline - Clock::now())
                                                        .count());
        if (timeoutMs >= 0 && left < 0) left = 0;
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        revents = p.revents;
        return r;
    }
}

bool ResolveIpv4(const std::string& host, in_addr& out) {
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

}  // namespace

ConnectFailure ClassifyConnectError(int systemError) {
    switch (systemError) {
        case ECONNREFUSED: return ConnectFailure::Refused;
        case EHOSTUNREACH: return ConnectFailure::NoRoute;
        case ENETUNREACH: return ConnectFailure::NetworkUnreachable;
        case ETIMEDOUT: return ConnectFailure::TimedOut;
        case kHostNameNotFound: return ConnectFailure::NameNotFound;
        default: return ConnectFailure::Other;
    }
}

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_), lastError_(other.lastError_) {
    other.fd_ = -1;
}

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
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    fd_ = fd;
    return true;
}

bool TcpSocket::SetBufferSizes(int sendBytes, int receiveBytes) {
    if (fd_ < 0) return false;
    bool ok = ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes) == 0;
    if (!ok) lastError_ = errno;
    bool ok2 = ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) == 0;
    if (!ok2) lastError_ = errno;
    return ok && ok2;
}

bool TcpSocket::SetNoDelay() {
    if (fd_ < 0) return false;
    const int on = 1;
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) return true;
    lastError_ = errno;
    return false;
}

bool TcpSocket::BindLocal(const std::string& address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (fd_ < 0 || ::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return false;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
    lastError_ = errno;
    return false;
}

std::string TcpSocket::PeerAddress() const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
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
    int r = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (r == 0 || errno == EINPROGRESS || errno == EINTR) return true;
    lastError_ = errno;
    return false;
}

bool TcpSocket::WaitConnected(int timeoutMs) {
    if (fd_ < 0) return false;
    short revents = 0;
    int r = PollFor(fd_, POLLOUT, timeoutMs, revents);
    if (r <= 0) {
        lastError_ = r == 0 ? ETIMEDOUT : errno;
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        lastError_ = error;
        return false;
    }
    return true;
}

IoResult TcpSocket::Send(const void* data, std::size_t count) {
    if (fd_ < 0) return {IoResult::Kind::Failed, 0, EBADF};
    for (;;) {
        ssize_t n = ::send(fd_, data, count, MSG_NOSIGNAL);
        if (n >= 0) return {IoResult::Kind::Done, static_cast<std::size_t>(n), 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoResult::Kind::WouldBlock, 0, 0};
        lastError_ = errno;
        return {IoResult::Kind::Failed, 0, errno};
    }
}

IoResult TcpSocket::Receive(void* buffer, std::size_t count) {
    if (fd_ < 0) return {IoResult::Kind::Failed, 0, EBADF};
    if (count == 0) return {IoResult::Kind::WouldBlock, 0, 0};
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, count, 0);
        if (n > 0) return {IoResult::Kind::Done, static_cast<std::size_t>(n), 0};
        if (n == 0) return {IoResult::Kind::PeerClosed, 0, 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoResult::Kind::WouldBlock, 0, 0};
        lastError_ = errno;
        return {IoResult::Kind::Failed, 0, errno};
    }
}

bool TcpSocket::Wait(short events, int timeoutMs) {
    if (fd_ < 0) return false;
    short revents = 0;
    return PollFor(fd_, events, timeoutMs, revents) > 0;
}

bool TcpSocket::WaitReadable(int timeoutMs) { return Wait(POLLIN, timeoutMs); }
bool TcpSocket::WaitWritable(int timeoutMs) { return Wait(POLLOUT, timeoutMs); }

void TcpSocket::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Failed(int error) {
    lastError_ = error;
    switch (error) {
        case 0: failure_ = Failure::NotAnAddress; break;
        case EADDRINUSE: failure_ = Failure::InUse; break;
        case EACCES:
        case EPERM: failure_ = Failure::NoPermission; break;
        case EADDRNOTAVAIL: failure_ = Failure::AddressNotHere; break;
        default: failure_ = Failure::Other; break;
    }
    return false;
}

bool TcpListener::Listen(const std::string& address, std::uint16_t port, int backlog) {
    Close();
    failure_ = Failure::None;
    lastError_ = 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return Failed(0);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Failed(errno);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        const int error = errno;
        ::close(fd);
        return Failed(error);
    }
    fd_ = fd;
    port_ = ntohs(a.sin_port);
    return true;
}

std::optional<TcpSocket> TcpListener::Accept(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    short revents = 0;
    if (PollFor(fd_, POLLIN, timeoutMs, revents) <= 0) return std::nullopt;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // Out of descriptors or memory, the peer stays queued and the listener stays readable:
        // waiting out the time-out keeps the caller's loop from spinning until some are free.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) (void)::poll(nullptr, 0, timeoutMs);
        return std::nullopt;
    }
    return TcpSocket(fd);
}

void TcpListener::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace quillet::platform

namespace quillet::platform {

bool ConnectionLost(int systemError) {
    return systemError == EPIPE || systemError == ECONNRESET || systemError == ECONNABORTED ||
           systemError == ENOTCONN;
}

bool PollSockets(std::span<PollRequest> requests, int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> index;
    fds.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        PollRequest& r = requests[i];
        r.readable = r.writable = r.failed = false;
        const int fd = r.socket != nullptr     ? r.socket->fd_
                       : r.listener != nullptr ? r.listener->fd_
                       : r.wake != nullptr     ? r.wake->fd_
                                               : -1;
        if (fd < 0 || (!r.wantRead && !r.wantWrite)) continue;
        short events = 0;
        if (r.wantRead) events |= POLLIN;
        if (r.wantWrite) events |= POLLOUT;
        fds.push_back(pollfd{fd, events, 0});
        index.push_back(i);
    }
    if (fds.empty()) return false;
    int n = 0;
    do {
        n = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    for (std::size_t k = 0; k < fds.size(); ++k) {
        PollRequest& r = requests[index[k]];
        const short re = fds[k].revents;
        r.failed = (re & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        r.readable = r.wantRead && (re & (POLLIN | POLLERR | POLLHUP)) != 0;
        r.writable = r.wantWrite && (re & POLLOUT) != 0;
    }
    return true;
}

}  // namespace quillet::platform
