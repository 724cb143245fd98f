#include "services/storage/config_store.h"

namespace quillet::storage {
namespace {

// Keeps running's value of one element that only a start can apply, noting it when the file
// holds another.
template <typename T>
void KeepRunning(T& loaded, const T& running, const char* element, std::vector<std::string>& atNextStart) {
    if (loaded == running) return;
    loaded = running;
    atNextStart.emplace_back(element);
}

}  // namespace

ConfigReload ConfigStore::Reload() {
    ConfigReload result;
    platform::MutexLock lock(mutex_);
    ConfigLoad load = LoadServerConfig(path_, site_);
    if (!load.config) {
        result.error = load.error;
        return result;
    }
    ServerConfig& loaded = *load.config;
    KeepRunning(loaded.listenAddress, config_.listenAddress, "ListenAddress", result.atNextStart);
    KeepRunning(loaded.port, config_.port, "Port", result.atNextStart);
    KeepRunning(loaded.dataFolder, config_.dataFolder, "DataFolder", result.atNextStart);
    KeepRunning(loaded.machineIdentifier, config_.machineIdentifier, "MachineIdentifier", result.atNextStart);
    KeepRunning(loaded.relayAddress, config_.relayAddress, "RelayAddress", result.atNextStart);
    KeepRunning(loaded.relayPort, config_.relayPort, "RelayPort", result.atNextStart);
    KeepRunning(loaded.relayConnections, config_.relayConnections, "RelayConnections", result.atNextStart);
    config_ = std::move(loaded);
    return result;
}

}  // namespace quillet::storage
