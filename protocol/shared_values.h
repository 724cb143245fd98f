#pragma once
// The process-wide values this layer reads and writes (temperature, external address, server
// class byte, server address, relay flag, shutdown, bandwidth limits). One object is handed to
// every connection; every member is safe to use from any thread.

#include "platform/mutex.h"
#include "platform/stop_signal.h"
#include "protocol/bandwidth_limits.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::protocol {

// Set once at shutdown; waits end as soon as it is set.
using ShutdownSignal = platform::StopSignal;

class SharedValues {
public:
    static constexpr int kNoTemperature = -1000;

    std::atomic<int> temperature{kNoTemperature};
    std::atomic<std::uint8_t> serverClass{0};
    std::atomic<bool> relayActive{false};
    std::atomic<std::uint16_t> serverPort{50000};
    ShutdownSignal shutdown;
    // What every socket of the process may send and receive per second, all its streams
    // together; a throttled transfer ends at once on shutdown. Declared after shutdown, its stop.
    BandwidthLimits bandwidth{shutdown};

    void SetExternalAddress(std::string text) { Set(Text::ExternalAddress, std::move(text)); }
    [[nodiscard]] std::string ExternalAddress() const { return Get(Text::ExternalAddress); }
    // The resolved server address that direct connects use.
    void SetServerAddress(std::string text) { Set(Text::ServerAddress, std::move(text)); }
    [[nodiscard]] std::string ServerAddress() const { return Get(Text::ServerAddress); }
    // The local address every connection of this client is bound to before it connects (the
    // client's SourceAddress); "" leaves the choice to the route.
    void SetSourceAddress(std::string text) { Set(Text::SourceAddress, std::move(text)); }
    [[nodiscard]] std::string SourceAddress() const { return Get(Text::SourceAddress); }
    // The client's base folder; temporary files lie in its Temp folder.
    void SetBaseFolder(std::string path) { Set(Text::BaseFolder, std::move(path)); }
    [[nodiscard]] std::string BaseFolder() const { return Get(Text::BaseFolder); }

private:
    enum class Text : std::size_t { ExternalAddress, ServerAddress, SourceAddress, BaseFolder, Count };
    void Set(Text which, std::string text) {
        platform::MutexLock lock(mutex_);
        texts_[static_cast<std::size_t>(which)] = std::move(text);
    }
    std::string Get(Text which) const {
        platform::MutexLock lock(mutex_);
        return texts_[static_cast<std::size_t>(which)];
    }

    mutable platform::Mutex mutex_;
    std::array<std::string, static_cast<std::size_t>(Text::Count)> texts_ GUARDED_BY(mutex_);
};

}  // namespace quillet::protocol
