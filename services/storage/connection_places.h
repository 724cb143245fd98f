#pragma once
// The places of the server's connections. Those that have not logged in share a budget of their
// own, in the order they were accepted: when it is full, the one that has waited longest is shut
// down for the newcomer, so that connections that never log in can slow a real login but never
// keep it out. Past the password a connection counts among the sessions and is never shut down
// for another one. Thread-safe; places must not outlive the object.

#include "platform/mutex.h"

#include <cstdint>
#include <map>

namespace quillet::storage {

class Connection;

class ConnectionPlaces {
public:
    class Place {
    public:
        Place() = default;
        ~Place() { Leave(); }
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

        // From now on being pushed out shuts link down, from the thread that pushes; the place
        // must be left before link is destroyed. A place pushed out before this shuts link down
        // at once.
        void Attach(Connection& link);
        // The connection has shown the right password: it leaves the budget for the sessions.
        // false when it had been pushed out already (its link is shut down).
        bool EnterSession();
        void Leave();

    private:
        friend class ConnectionPlaces;
        Place(ConnectionPlaces* owner, std::uint64_t id, bool session) : owner_(owner), id_(id), session_(session) {}
        ConnectionPlaces* owner_ = nullptr;
        std::uint64_t id_ = 0;
        bool session_ = false;  // counted among the sessions, out of the budget
    };

    ConnectionPlaces() = default;
    ConnectionPlaces(const ConnectionPlaces&) = delete;
    ConnectionPlaces& operator=(const ConnectionPlaces&) = delete;

    // A place in the budget for a connection accepted now; when budget connections wait already,
    // those that have waited longest are shut down and lose theirs first.
    [[nodiscard]] Place Wait(int budget);
    // A place among the sessions from the start, for a connection that someone else caps (the
    // relay, its relayed ones).
    [[nodiscard]] Place Session();

    [[nodiscard]] int Waiting() const;
    [[nodiscard]] int Sessions() const;

private:
    mutable platform::Mutex mutex_;  // also held while a link is shut down
    std::uint64_t next_ GUARDED_BY(mutex_) = 0;
    // In accept order; a link is null until its worker attaches it.
    std::map<std::uint64_t, Connection*> waiting_ GUARDED_BY(mutex_);
    int sessions_ GUARDED_BY(mutex_) = 0;
};

}  // namespace quillet::storage
