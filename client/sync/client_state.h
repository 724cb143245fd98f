#pragma once
// ClientState: the process-wide state of the client, one object shared by the user-interface
// thread and every worker thread. The settings and the project list are written once at
// start-up, before any worker exists, and only read afterwards; everything that two threads
// change is atomic or behind its own mutex.

#include "client/sync/client_settings.h"
#include "client/sync/project_record.h"
#include "client/sync/transfer_slot.h"
#include "platform/mutex.h"
#include "protocol/shared_values.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillet::sync {

// The interval counter and the cycle-triggered flag: the timer counts, every ending cycle
// restarts the count.
struct CycleClock {
    std::atomic<std::int32_t> intervalCounter{0};
    std::atomic<bool> cycleTriggered{false};
    // Seconds to the next cycle after a failed one (0: the full interval). A failed cycle tries
    // again sooner, so that a server back from a restart is noticed within a minute; each further
    // failure doubles the wait up to the interval.
    std::atomic<std::int32_t> retrySeconds{0};

    void Restart() {
        intervalCounter.store(0);
        cycleTriggered.store(false);
    }
    void CycleFailed(std::int32_t firstRetrySeconds, std::int32_t intervalSeconds) {
        std::int32_t now = retrySeconds.load();
        std::int32_t next = 0;
        do {
            next = now == 0 ? firstRetrySeconds : (now > intervalSeconds / 2 ? intervalSeconds : now * 2);
            if (next > intervalSeconds) next = intervalSeconds;
        } while (!retrySeconds.compare_exchange_weak(now, next));
    }
    void CycleSucceeded() { retrySeconds.store(0); }
    // The count of seconds at which the timer triggers the next cycle.
    [[nodiscard]] std::int32_t DueAfter(std::int32_t intervalSeconds) const {
        const std::int32_t retry = retrySeconds.load();
        return retry > 0 && retry < intervalSeconds ? retry : intervalSeconds;
    }
};

// A text that sync threads compare and replace.
class SharedText {
public:
    [[nodiscard]] std::string Get() const {
        platform::MutexLock lock(mutex_);
        return text_;
    }
    void Set(std::string text) {
        platform::MutexLock lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable platform::Mutex mutex_;
    std::string text_ GUARDED_BY(mutex_);
};

struct ClientState {
    std::string baseFolder;
    ClientSettings settings;
    std::vector<std::unique_ptr<ProjectRecord>> projects;  // file order

    // Temperature, server class, external address, resolved server address, shutdown flag.
    protocol::SharedValues shared;
    // Set while one project's session runs: sessions of different projects never overlap.
    std::atomic<bool> syncRunning{false};
    // Project threads waiting for the flag: a session with more to do yields only to them.
    std::atomic<int> syncWaiting{0};
    CycleClock cycle;
    // The external server address logged last (the shared values hold the latest report).
    SharedText knownExternalAddress;
    std::atomic<bool> discSpaceLowReported{false};
    std::atomic<bool> discSpaceCriticalReported{false};
    TransferSlots slots;
};

}  // namespace quillet::sync
