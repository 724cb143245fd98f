#pragma once
// WakeEvent: a flag one thread raises to end another's PollSockets wait at once, for a thread
// that waits on its socket and on news from elsewhere. Set is safe from any thread; the raised
// flag stays readable until Clear.

#include <cstdint>
#include <optional>
#include <span>

namespace quillet::platform {

struct PollRequest;
bool PollSockets(std::span<PollRequest> requests, int timeoutMs);

class WakeEvent {
public:
    // nullopt when the system gives no descriptor for it.
    [[nodiscard]] static std::optional<WakeEvent> Create();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;
    WakeEvent(WakeEvent&& other) noexcept;
    WakeEvent& operator=(WakeEvent&& other) noexcept;

    void Set() const;
    void Clear() const;

private:
    friend bool PollSockets(std::span<PollRequest> requests, int timeoutMs);
    explicit WakeEvent(std::intptr_t fd) : fd_(fd) {}
    std::intptr_t fd_ = -1;  // an eventfd; on Windows a loopback datagram socket sent to itself
};

}  // namespace quillet::platform
