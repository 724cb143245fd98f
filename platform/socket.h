#pragma once
// IPv4 TCP sockets of the operating system, always non-blocking; every wait is a poll with a
// time-out. Each object owns its descriptor and closes it when destroyed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet::platform {

// The outcome of one send or receive call.
struct IoResult {
    enum class Kind {
        Done,        // `count` bytes moved (for a receive, at least one)
        WouldBlock,  // nothing could move without waiting
        PeerClosed,  // receive only: the peer has shut its side down
        Failed,      // `error` holds the system error number
    };
    Kind kind = Kind::Failed;
    std::size_t count = 0;
    int error = 0;
};

// true when a system error number of a send or receive says that the connection is gone (reset,
// aborted, no longer connected, the other end closed for writing).
[[nodiscard]] bool ConnectionLost(int systemError);
// LastSystemError() of a connection whose host name has no IPv4 address (not an errno value).
inline constexpr int kHostNameNotFound = -1;

// What a failed connection attempt met, in the words a user can act on.
enum class ConnectFailure { Refused, NoRoute, NameNotFound, TimedOut, NetworkUnreachable, Other };
[[nodiscard]] ConnectFailure ClassifyConnectError(int systemError);

class WakeEvent;
struct PollRequest;
bool PollSockets(std::span<PollRequest> requests, int timeoutMs);
class TcpListener;

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // A new non-blocking IPv4 stream socket; false with LastSystemError() set on failure.
    [[nodiscard]] bool Create();
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    // Kernel send and receive buffer sizes; true only when both were set.
    [[nodiscard]] bool SetBufferSizes(int sendBytes, int receiveBytes);
    // Sends every write at once instead of holding a small one back until the peer has
    // acknowledged what is in flight (Nagle): small frames sent behind a window of data would
    // otherwise wait on the peer's delayed acknowledgement, a round trip or more each.
    [[nodiscard]] bool SetNoDelay();
    // Binds the local end to a dotted IPv4 address (any port) before StartConnect, for a source
    // address other than the one the route picks. false when it cannot be bound.
    [[nodiscard]] bool BindLocal(const std::string& address);
    // The dotted IPv4 address of the connected peer; "" when there is none.
    [[nodiscard]] std::string PeerAddress() const;
    // Starts a connection to host (dotted IPv4 or a name; the first IPv4 address of the lookup).
    // false when the name cannot be resolved or the start fails at once.
    [[nodiscard]] bool StartConnect(const std::string& host, std::uint16_t port);
    // Waits for a started connection to complete (writability, then SO_ERROR). Reads nothing.
    [[nodiscard]] bool WaitConnected(int timeoutMs);
    [[nodiscard]] IoResult Send(const void* data, std::size_t count);
    [[nodiscard]] IoResult Receive(void* buffer, std::size_t count);
    // true when reading would not block (data, end of stream or an error) within timeoutMs.
    [[nodiscard]] bool WaitReadable(int timeoutMs);
    [[nodiscard]] bool WaitWritable(int timeoutMs);
    // Shuts both directions down; the descriptor stays open. Another thread may call it while
    // one waits on, reads or sends on the socket: that wait then ends.
    void Shutdown();
    void Close();
    [[nodiscard]] int LastSystemError() const { return lastError_; }

private:
    friend class TcpListener;
    friend bool PollSockets(std::span<PollRequest> requests, int timeoutMs);
    explicit TcpSocket(std::intptr_t fd) : fd_(fd) {}
    bool Wait(short events, int timeoutMs);

    std::intptr_t fd_ = -1;  // wide enough for a Windows SOCKET
    int lastError_ = 0;
};

// One socket of a PollSockets call: what to wait for, and what was found.
struct PollRequest {
    const TcpSocket* socket = nullptr;
    bool wantRead = false;
    bool wantWrite = false;
    bool readable = false;  // data, the end of the stream or an error: a receive will not block
    bool writable = false;
    bool failed = false;    // error or hang-up
    // Instead of a socket: readable when a peer waits to be accepted.
    const TcpListener* listener = nullptr;
    // Instead of a socket: readable once the event is set (wantRead).
    const WakeEvent* wake = nullptr;
};

// Waits up to timeoutMs until one of the sockets is ready as asked. false on time-out or when the
// wait itself fails; closed sockets and requests that want nothing are skipped.
[[nodiscard]] bool PollSockets(std::span<PollRequest> requests, int timeoutMs);

// Waits up to timeoutMs until socket has input (or has ended) or wake is raised.
inline void WaitForInputOr(const TcpSocket& socket, const WakeEvent& wake, int timeoutMs) {
    PollRequest requests[2];
    requests[0].socket = &socket;
    requests[0].wantRead = true;
    requests[1].wake = &wake;
    requests[1].wantRead = true;
    (void)PollSockets(requests, timeoutMs);
}

// A listening IPv4 socket, for servers and for test peers.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds address:port (port 0 picks a free one) and listens. false with LastFailure() set.
    [[nodiscard]] bool Listen(const std::string& address, std::uint16_t port, int backlog = 5);
    [[nodiscard]] std::uint16_t Port() const { return port_; }
    // Why the last Listen failed, in the cases a user can act on.
    enum class Failure { None, InUse, NoPermission, AddressNotHere, NotAnAddress, Other };
    [[nodiscard]] Failure LastFailure() const { return failure_; }
    // The system's error number of that failure (0 for NotAnAddress).
    [[nodiscard]] int LastSystemError() const { return lastError_; }
    // The next peer within timeoutMs, non-blocking; nullopt on time-out or failure. When the
    // process has no descriptor left for the peer, the call takes the whole timeoutMs.
    [[nodiscard]] std::optional<TcpSocket> Accept(int timeoutMs);
    void Close();

private:
    friend bool PollSockets(std::span<PollRequest> requests, int timeoutMs);
    [[nodiscard]] bool Failed(int error);
    std::intptr_t fd_ = -1;
    std::uint16_t port_ = 0;
    Failure failure_ = Failure::None;
    int lastError_ = 0;
};

}  // namespace quillet::platform
