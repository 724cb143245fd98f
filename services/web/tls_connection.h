#pragma once
// One TLS connection of the web service over an accepted socket: the handshake and each read or
// write end at a deadline, and every wait looks at the service's stop flag a few times a second,
// so that a peer that only holds its connection open holds it for a bounded time.

#include "platform/socket.h"
#include "services/web/tls_context.h"

#include <atomic>
#include <chrono>
#include <cstddef>

namespace quillet::web {

class TlsConnection {
public:
    using Clock = std::chrono::steady_clock;

    // socket and stopping outlive the object.
    TlsConnection(const TlsContext& context, platform::TcpSocket& socket, const std::atomic<bool>& stopping);
    ~TlsConnection();  // closes the TLS session (with a close notice when it ended cleanly)
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // The server's side of the handshake, done by deadline; false when it failed or took longer.
    [[nodiscard]] bool Accept(Clock::time_point deadline);
    // Up to length bytes: the count read, 0 at the end of the stream, -1 on failure or time-out.
    [[nodiscard]] std::ptrdiff_t Read(void* data, std::size_t length, int timeoutMs);
    // Up to length bytes: the count written, -1 on failure or time-out.
    [[nodiscard]] std::ptrdiff_t Write(const void* data, std::size_t length, int timeoutMs);
    // true when decrypted bytes wait to be read or the socket becomes readable within timeoutMs.
    [[nodiscard]] bool WaitReadable(int timeoutMs);
    [[nodiscard]] bool WaitWritable(int timeoutMs);
    // The connection ended in order: the close notice is sent when the session goes.
    void EndedCleanly() { clean_ = true; }

private:
    // Drives one OpenSSL call (returning > 0 when done) until it is done, fails or the deadline
    // passes: the result of the call, or -1.
    template <typename Call>
    int Drive(Call call, Clock::time_point deadline);
    enum class Direction { Read, Write };
    bool Wait(Direction direction, Clock::time_point deadline);

    SSL* ssl_ = nullptr;
    platform::TcpSocket& socket_;
    const std::atomic<bool>& stopping_;
    bool clean_ = false;
};

}  // namespace quillet::web
