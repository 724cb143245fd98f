#include "protocol/keep_alive.h"

#include "protocol/frames.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"

#include <chrono>

namespace quillet::protocol {
namespace {

void ThreadBody(ServerConnection& c) {
    KeepAliveRecord& k = c.keepAlive;
    const Timing& timing = c.context.timing;
    k.idle.store(true);
    int ticks = 0;
    platform::MutexLock lock(k.wakeMutex);
    while (!k.stop.load()) {
        const auto tickEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.keepAliveTickMs);
        while (!k.stop.load() && lock.WaitUntil(k.wake, tickEnd)) {}
        if (k.stop.load()) break;
        if (++ticks < timing.keepAlivePassTicks) continue;
        ticks = 0;
        lock.Unlock();
        KeepAlivePass(c);
        lock.Lock();
    }
    k.stopped.store(true);
}

}  // namespace

void StartKeepAlive(ServerConnection& c) {
    KeepAliveRecord& k = c.keepAlive;
    if (k.thread.joinable()) return;
    k.stop.store(false);
    k.stopped.store(false);
    k.thread = std::thread(ThreadBody, std::ref(c));
}

void KeepAlivePass(ServerConnection& c) {
    KeepAliveRecord& k = c.keepAlive;
    platform::TimedMutexLock use(k.socketUse);
    if (!k.wanted.load()) return;
    k.idle.store(false);
    if (c.session.connected.load() && c.session.loggedIn.load() && c.session.socket) {
        (void)c.session.socket->SendAll(frames::kKeepAlive.data(), frames::kKeepAlive.size());
        // Every pass asks for the temperature (the pass counter of old never skipped one).
        c.context.shared.temperature.store(GetTemperature(c));
    }
    k.idle.store(true);
}

void BeginLocalWork(ServerConnection& c) { c.keepAlive.wanted.store(true); }

bool EndLocalWork(ServerConnection& c) {
    KeepAliveRecord& k = c.keepAlive;
    k.wanted.store(false);
    const Timing& timing = c.context.timing;
    // A pass that saw `wanted` still holds the lock; once we have had it, none can start.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.keepAliveIdleWaitMs);
    const auto poll = std::chrono::milliseconds(timing.keepAliveIdlePollMs);
    while (!c.context.shared.shutdown.IsSet()) {
        if (k.socketUse.TryLockUntil(std::min(deadline, std::chrono::steady_clock::now() + poll))) {
            k.socketUse.Unlock();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
}

void TearDownConnection(ServerConnection& c) {
    KeepAliveRecord& k = c.keepAlive;
    if (k.thread.joinable()) {
        k.wanted.store(false);
        {
            platform::MutexLock lock(k.wakeMutex);
            k.stop.store(true);
        }
        k.wake.notify_all();
        // A pass in progress ends with its exchange (bounded by the reply time-outs).
        k.thread.join();
    }
    c.transfer.file.Close();
    c.session.DropSocket();
}

}  // namespace quillet::protocol
