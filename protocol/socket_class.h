#pragma once
// CSocketClass: a polled, non-blocking TCP client. Waits use poll with the time that is left, so
// a receive returns as soon as its bytes are there. A closed object can never be created or
// connected again: its owner replaces it.

#include "protocol/bandwidth_limits.h"
#include "protocol/socket_base_class.h"
#include "protocol/timing.h"

namespace quillet::platform {
class WakeEvent;
}

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::protocol {

inline constexpr int kKernelBufferSize = 64100;

// The kernel's buffers of a client socket. Their sizes are nowhere on the wire.
enum class KernelBuffers {
    Fixed,        // both 64100 bytes, as the plain protocol's client has them
    SystemTuned,  // the system's own, grown with the link: a fixed 64 KB window caps a stream
                  // at 64 KB per round trip (3 MB/s at 20 ms)
};

class CSocketClass : public CSocketBaseClass {
public:
    // limits: the process's byte budgets that every send and receive of this socket draws from,
    // so that each route to the server counts; null: none. Must outlive the socket.
    explicit CSocketClass(const Timing& timing, BandwidthLimits* limits = nullptr);

    // Creates the socket and, for Fixed, sets both kernel buffers to 64100 bytes. false for an
    // object that was closed, or when creating or sizing fails.
    [[nodiscard]] bool CreateClient(KernelBuffers buffers = KernelBuffers::Fixed);
    // Binds the local end to a dotted IPv4 address, after CreateClient and before ConnectTo.
    // false (LastError() set) when it cannot be bound.
    [[nodiscard]] bool BindSource(const std::string& address);
    // host: dotted IPv4 or a name. Waits up to the connect time-out for the connection; never
    // reads from the socket.
    [[nodiscard]] bool ConnectTo(const std::string& host, std::uint16_t port);
    // Sends exactly count bytes; false on an error, when no byte can move for the stall limit, or
    // when the process stops while the send waits for its upload budget (kErrorStopped).
    [[nodiscard]] bool SendAll(const std::uint8_t* data, std::size_t count);
    // Collects up to count bytes within timeoutMs (0: one non-blocking read). Returns early when
    // count bytes are there or the peer has closed its side. Time spent waiting for the download
    // budget does not count against timeoutMs: the peer was not late. A read with timeoutMs 0
    // never waits for the budget; later receives pay for it.
    [[nodiscard]] std::size_t ReceiveTimed(std::uint8_t* destination, std::size_t count,
                                           int timeoutMs);
    void Close() override;
    [[nodiscard]] bool IsConnected() const { return connected_; }
    // true once a receive has seen the end of the stream or a send or receive has seen the
    // connection reset: nothing will ever arrive again, so polling loops stop at once.
    [[nodiscard]] bool PeerHasClosed() const { return peerClosed_; }
    // How many waiting receives ended with fewer bytes than asked for (a time-out, a closed peer,
    // an error). While this stays the same, every reply came whole and none can still be on its way.
    [[nodiscard]] std::uint64_t ShortReceives() const { return shortReceives_; }
    // Waits up to timeoutMs until bytes arrive or wake is set (which is not cleared).
    void WaitForInputOr(const platform::WakeEvent& wake, int timeoutMs);
    // Every send leaves at once (TCP_NODELAY), for a batch's windowed frames.
    [[nodiscard]] bool SendAtOnce() { return socket_.SetNoDelay(); }

private:
    BandwidthLimits* limits_;
    int connectTimeoutMs_;
    int sendStallMs_;
    bool connected_ = false;
    bool peerClosed_ = false;
    std::uint16_t peerPort_ = 0;
    std::uint64_t shortReceives_ = 0;
};

}  // namespace quillet::protocol
