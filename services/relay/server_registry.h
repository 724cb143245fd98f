#pragma once
// The waiting connections that storage servers have opened to the relay, by machine identifier
// (without regard to case).
// Thread-safe: session threads add and take connections at the same time.

#include "platform/mutex.h"
#include "platform/socket.h"

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace quillet::relay {

class ServerRegistry {
public:
    // At most `spares` waiting connections are kept per identifier; a new one pushes out the oldest
    // (a server that vanished without closing leaves dead ones behind). At most `total` in all.
    ServerRegistry(std::size_t spares, std::size_t total) : spares_(spares), total_(total) {}

    // false (and the socket is closed) when `total` connections wait already.
    bool Add(const std::string& identifier, platform::TcpSocket socket);
    // Closes the waiting connections whose server has closed or reset them (they never send
    // while they wait); returns how many.
    std::size_t DropClosed();
    // The oldest waiting connection of identifier that is still open (a waiting connection never
    // sends, so one that has become readable has been closed and is dropped).
    [[nodiscard]] std::optional<platform::TcpSocket> Take(const std::string& identifier);
    [[nodiscard]] std::size_t Waiting(const std::string& identifier) const;
    // Whether Add would take a connection of identifier now.
    [[nodiscard]] bool HasRoomFor(const std::string& identifier) const;

private:
    // Waiting connections of identifier.
    [[nodiscard]] std::size_t Queued(const std::string& identifier) const REQUIRES(mutex_);

    const std::size_t spares_;
    const std::size_t total_;
    mutable platform::Mutex mutex_;
    std::size_t count_ GUARDED_BY(mutex_) = 0;  // connections in waiting_
    std::map<std::string, std::deque<platform::TcpSocket>> waiting_ GUARDED_BY(mutex_);
};

}  // namespace quillet::relay
