#pragma once
// ServingConnection: what the control server's thread is busy with — the accepted connection and
// the call that waits for its answer — so that a stop from another thread can end both at once.
// Thread-safe.

#include "client/control/control_call.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <atomic>
#include <memory>

namespace quillet::platform {
class LocalStream;
}

namespace quillet::control {

class ServingConnection {
public:
    ServingConnection() = default;
    ServingConnection(const ServingConnection&) = delete;
    ServingConnection& operator=(const ServingConnection&) = delete;

    // stream is served from now on; false (and nothing held) once stop is set, which is read
    // under the same lock as Stop takes, so a stop never misses a connection.
    [[nodiscard]] bool Begin(platform::LocalStream& stream, const std::atomic<bool>& stop) EXCLUDES(mutex_);
    void End() EXCLUDES(mutex_);
    // The call posted for the connection, until its answer has come (Drop).
    void Hold(std::shared_ptr<ControlCall> call) EXCLUDES(mutex_);
    void Drop() EXCLUDES(mutex_);
    // Abandons the waiting call and shuts the connection down: a peer that is slow to send or to
    // read holds the stop up no longer.
    void Stop() EXCLUDES(mutex_);

private:
    platform::Mutex mutex_;
    std::shared_ptr<ControlCall> call_ GUARDED_BY(mutex_);
    platform::LocalStream* stream_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace quillet::control
