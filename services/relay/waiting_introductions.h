#pragma once
// The connections that have not introduced themselves yet (no identifier frame so far), in the
// order they came. One source address holds at most its share of them, and when the relay has
// no session left the one that has waited longest gives way, so that connections which never
// speak cannot keep a real session out. Thread-safe.

#include "platform/mutex.h"
#include "platform/socket.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace quillet::relay {

class WaitingIntroductions {
public:
    // A connection's place in the queue; leaving it (Leave, or destruction) takes it out.
    class Place {
    public:
        Place() = default;
        ~Place() { Leave(); }
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        // Once the connection has introduced itself, or has ended.
        void Leave();
        [[nodiscard]] bool Holds() const { return owner_ != nullptr; }

    private:
        friend class WaitingIntroductions;
        Place(WaitingIntroductions* owner, std::uint64_t number) : owner_(owner), number_(number) {}
        WaitingIntroductions* owner_ = nullptr;
        std::uint64_t number_ = 0;
    };

    WaitingIntroductions() = default;
    WaitingIntroductions(const WaitingIntroductions&) = delete;
    WaitingIntroductions& operator=(const WaitingIntroductions&) = delete;

    // A place for socket, from address, while that address holds fewer than share places; an
    // empty one otherwise. socket must stay where it is until the place is left.
    [[nodiscard]] Place Enter(const std::string& address, platform::TcpSocket& socket, int share);
    // Shuts down the connection that has waited longest, other than but: its thread then finds the
    // end of the stream at once and ends. Its place is given back now. false when no other waits.
    bool CloseOldestBut(const Place& but);
    [[nodiscard]] std::size_t Count() const;

private:
    struct Waiting {
        std::uint64_t number;
        std::string address;
        platform::TcpSocket* socket;
    };
    void Remove(std::list<Waiting>::iterator at) REQUIRES(mutex_);
    void Leave(std::uint64_t number) EXCLUDES(mutex_);

    mutable platform::Mutex mutex_;
    std::list<Waiting> queue_ GUARDED_BY(mutex_);  // oldest first
    std::map<std::string, int> perAddress_ GUARDED_BY(mutex_);  // only addresses that hold at least one place
    std::uint64_t next_ GUARDED_BY(mutex_) = 1;
};

}  // namespace quillet::relay
