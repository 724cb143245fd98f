#pragma once
// The process-wide values this layer reads and writes (temperature, external address, server
// class byte, server address, relay flag, shutdown). One object is handed to every connection;
// every member is safe to use from any thread.

#include "platform/stop_signal.h"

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

    void SetExternalAddress(std::string text) { Set(externalAddress_, std::move(text)); }
    [[nodiscard]] std::string ExternalAddress() const { return Get(externalAddress_); }
    // The resolved server address that direct connects use.
    void SetServerAddress(std::string text) { Set(serverAddress_, std::move(text)); }
    [[nodiscard]] std::string ServerAddress() const { return Get(serverAddress_); }
    // The local address every connection of this client is bound to before it connects (the
    // client's SourceAddress); "" leaves the choice to the route.
    void SetSourceAddress(std::string text) { Set(sourceAddress_, std::move(text)); }
    [[nodiscard]] std::string SourceAddress() const { return Get(sourceAddress_); }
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

    mutable std::mutex mutex_;  // guards the four texts
    std::string externalAddress_;
    std::string serverAddress_;
    std::string sourceAddress_;
    std::string baseFolder_;
};

}  // namespace quillet::protocol
