#pragma once
// The process-wide values this layer reads and writes (temperature, external address, server
// class byte, server address, relay flag, shutdown, bandwidth limits). One object is handed to
// every connection; every member is safe to use from any thread.

#include "platform/stop_signal.h"
#include "protocol/bandwidth_limits.h"

#include <atomic>
#include <cstdint>
#include <mutex>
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

    void SetExternalAddress(std::string text) { Set(externalAddress_, std::move(text)); }
    [[nodiscard]] std::string ExternalAddress() const { return Get(externalAddress_); }
    // The resolved server address that direct connects use.
    void SetServerAddress(std::string text) { Set(serverAddress_, std::move(text)); }
    [[nodiscard]] std::string ServerAddress() const { return Get(serverAddress_); }
    // The client's base folder; temporary files lie in its Temp folder.
    void SetBaseFolder(std::string path) { Set(baseFolder_, std::move(path)); }
    [[nodiscard]] std::string BaseFolder() const { return Get(baseFolder_); }

private:
    void Set(std::string& field, std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        field = std::move(text);
    }
    std::string Get(const std::string& field) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return field;
    }

    mutable std::mutex mutex_;  // guards the three texts
    std::string externalAddress_;
    std::string serverAddress_;
    std::string baseFolder_;
};

}  // namespace quillet::protocol
