#pragma once
// The byte side of one client connection: reads whole request frames with an idle time-out
// between frames and a frame time-out inside one, and sends replies. A peer that stalls only
// holds its own connection.

#include "platform/socket.h"
#include "platform/wake_event.h"
#include "services/storage/server_timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet::storage {

// What is left until deadline, in whole milliseconds (0 once it has passed).
[[nodiscard]] inline int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
}

enum class ReadOutcome { Frame, Idle, Stalled, Closed, BadMagic, Stopping };

class Connection {
public:
    // stopping must outlive the connection.
    Connection(platform::TcpSocket socket, const std::atomic<bool>& stopping, const ServerTiming& timing)
        : socket_(std::move(socket)),
          stopping_(stopping),
          stopCheckMs_(timing.stopCheckMs),
          sendLimitMs_(timing.replySendLimitMs) {}

    // Waits up to idleMs for the first byte of a frame, then up to frameMs for the rest. On
    // Frame, Bytes() holds the whole frame.
    [[nodiscard]] ReadOutcome ReadFrame(int idleMs, int frameMs);
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return {buffer_.data(), length_}; }
    [[nodiscard]] bool Send(std::span<const std::uint8_t> bytes);
    // Bytes that have arrived, up to out.size(), waiting up to timeoutMs for the first; 0 on a
    // time-out. closed is set when the peer has gone or the server stops.
    [[nodiscard]] std::size_t ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed);
    // Waits up to timeoutMs until bytes arrive or wake is set, whichever comes first.
    void WaitForInputOr(const platform::WakeEvent& wake, int timeoutMs);
    // Any thread may call it while the connection is in use: the reads and sends there then end.
    void Close() { socket_.Shutdown(); }
    // Every send leaves at once (TCP_NODELAY): a batch's acknowledgements and results are small
    // frames that must not wait for the client's delayed acknowledgement.
    [[nodiscard]] bool SendAtOnce() { return socket_.SetNoDelay(); }

private:
    // Reads count bytes to buffer_[at..]; false on time-out, close or error.
    ReadOutcome ReadExact(std::size_t at, std::size_t count, int timeoutMs);

    platform::TcpSocket socket_;
    const std::atomic<bool>& stopping_;
    const int stopCheckMs_;
    const int sendLimitMs_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(8);
    std::size_t length_ = 0;
};

}  // namespace quillet::storage
