#pragma once
// SignalWatch: the requests that arrive as signals (end the process, sync now, reload), read as ordinary
// events by a thread that waits for them. No work happens in a signal handler: the signals are
// blocked and read from a descriptor. On Windows the console's control events and the named
// events Local\QuilletStop.PID and Local\QuilletSyncNow.PID stand for the signals.

#include <memory>

namespace quillet::platform {

enum class ProcessSignal {
    None,       // nothing arrived within the wait
    Terminate,  // SIGINT or SIGTERM
    SyncNow,    // SIGUSR1
    Reload,     // SIGHUP: read the settings that may change while running again
};

class SignalWatch {
public:
    // Blocks SIGINT, SIGTERM, SIGUSR1 and SIGHUP in the calling thread and every thread started after it,
    // and ignores SIGPIPE. Call before starting threads. nullptr when the descriptor cannot be
    // made.
    [[nodiscard]] static std::unique_ptr<SignalWatch> Create();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Waits up to timeoutMs for the next signal.
    [[nodiscard]] ProcessSignal Wait(int timeoutMs);
    // Ends a Wait that is under way with None, and every later one at once: for the thread
    // that waits to see its stop flag without waiting out its timeout. Any thread.
    void Interrupt();
    // Readable while a signal waits to be read with Wait(0): for an event loop that watches
    // descriptors. Owned by this object. -1 where requests do not arrive on a descriptor
    // (Windows: named events).
    [[nodiscard]] int Descriptor() const;

private:
    struct Handles;  // what the system delivers the requests through
    explicit SignalWatch(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

}  // namespace quillet::platform
