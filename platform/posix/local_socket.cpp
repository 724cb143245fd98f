#include "platform/local_socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillet::platform {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for events on fd until the deadline; true when they came. Survives signals.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool AddressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Whether a process serves the socket at path: a connection there is accepted (or queued).
bool Served(const sockaddr_un& address) {
    const int fd = NewSocket();
    if (fd < 0) return false;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool served = r == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return served;
}

}  // namespace

std::uint32_t CurrentUserId() { return static_cast<std::uint32_t>(::geteuid()); }

bool BecomeUser(std::uint32_t uid) {
    const auto id = static_cast<uid_t>(uid);
    return ::setgroups(0, nullptr) == 0 && ::setgid(static_cast<gid_t>(uid)) == 0 && ::setuid(id) == 0;
}

std::size_t LocalSocketPathLimit() { return sizeof(sockaddr_un{}.sun_path) - 1; }

LocalStream::~LocalStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<LocalStream> LocalStream::Connect(const std::string& path, int timeoutMs) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return nullptr;
    const int fd = NewSocket();
    if (fd < 0) return nullptr;
    std::unique_ptr<LocalStream> stream(new LocalStream(fd));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return stream;
    // A full backlog answers EAGAIN on a Unix socket: the listener is there but busy.
    if (errno != EAGAIN && errno != EINPROGRESS) return nullptr;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (Clock::now() < deadline) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EISCONN)
            return stream;
        if (errno != EAGAIN && errno != EINPROGRESS && errno != EALREADY) return nullptr;
        (void)WaitFor(fd, POLLOUT, std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
    }
    return nullptr;
}

bool LocalStream::Pair(std::unique_ptr<LocalStream>& first, std::unique_ptr<LocalStream>& second) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return false;
    first.reset(new LocalStream(fds[0]));
    second.reset(new LocalStream(fds[1]));
    return true;
}

std::optional<std::uint32_t> LocalStream::PeerUserId() const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return static_cast<std::uint32_t>(credentials.uid);
}

bool LocalStream::SendAll(const void* data, std::size_t count, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (Clock::now() >= deadline || !WaitFor(fd_, POLLOUT, deadline)) return false;
    }
    return true;
}

bool LocalStream::ReceiveExactly(void* buffer, std::size_t count, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = ::recv(fd_, bytes, count, 0);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (Clock::now() >= deadline || !WaitFor(fd_, POLLIN, deadline)) return false;
    }
    return true;
}

void LocalStream::Shutdown() { (void)::shutdown(fd_, SHUT_RDWR); }

LocalListener::~LocalListener() {
    ::close(fd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    (void)::unlink(path_.c_str());
}

std::unique_ptr<LocalListener> LocalListener::Listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!AddressOf(path, address)) {
        error = "the path is longer than " + std::to_string(LocalSocketPathLimit()) + " bytes";
        return nullptr;
    }
    struct stat existing{};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = "a file that is not a socket stands there";
            return nullptr;
        }
        if (Served(address)) {
            error = "another process serves it";
            return nullptr;
        }
        (void)::unlink(path.c_str());
    }
    const int fd = NewSocket();
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Until the mode is set others may reach the socket; the server checks every peer's user, so
    // the mode is the first fence, not the only one.
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        (void)::unlink(path.c_str());
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        (void)::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<LocalListener>(new LocalListener(fd, wake[0], wake[1], path));
}

std::unique_ptr<LocalStream> LocalListener::Accept(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int r = ::poll(p, 2, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || (p[1].revents & POLLIN) != 0) return nullptr;
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return std::unique_ptr<LocalStream>(new LocalStream(fd));
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) return nullptr;
        if (Clock::now() >= deadline) return nullptr;
    }
}

void LocalListener::Interrupt() {
    const char byte = 1;
    (void)!::write(wakeWrite_, &byte, 1);
}

}  // namespace quillet::platform
