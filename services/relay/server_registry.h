#pragma once
// The waiting connections that storage servers have opened to the relay, by machine identifier
// (without regard to case).
// Thread-safe: session threads add and take connections at the same time.

#include "platform/socket.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quillet::relay {

class ServerRegistry {
public:
    // At most `spares` waiting connections are kept per identifier; a new one pushes out the oldest
    // (a server that vanished without closing leaves dead ones behind).
    explicit ServerRegistry(std::size_t spares) : spares_(spares) {}

    void Add(const std::string& identifier, platform::TcpSocket socket);
    // The oldest waiting connection of identifier that is still open (a waiting connection never
    // sends, so one that has become readable has been closed and is dropped).
    [[nodiscard]] std::optional<platform::TcpSocket> Take(const std::string& identifier);
    [[nodiscard]] std::size_t Waiting(const std::string& identifier) const;

private:
    const std::size_t spares_;
    mutable std::mutex mutex_;  // guards waiting_
    std::map<std::string, std::deque<platform::TcpSocket>> waiting_;
};

}  // namespace quillet::relay
