#pragma once
// The live configuration, shared by every connection. Changes (passwords, the first
// configuration) are applied to a copy, written to the file and only then made live, so the file
// and the memory never disagree.

#include "platform/mutex.h"
#include "services/storage/server_config.h"

#include <functional>
#include <string>
#include <vector>

namespace quillet::storage {

struct ConfigReload {
    std::string error;  // why the file was refused; the running configuration stays then
    // Elements whose new value in the file waits for the next start (what the listener, the data
    // paths and the relay registration were built from); the running value is kept.
    std::vector<std::string> atNextStart;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

class ConfigStore {
public:
    ConfigStore(ServerConfig config, std::string path, const SiteSettings& site)
        : config_(std::move(config)), path_(std::move(path)), site_(site) {}

    // A copy of the current configuration.
    [[nodiscard]] ServerConfig Snapshot() const {
        platform::MutexLock lock(mutex_);
        return config_;
    }
    // Runs change on a copy; when it returns true the copy is saved and becomes live. false when
    // change refused or the file could not be written (nothing changes then).
    bool Update(const std::function<bool(ServerConfig&)>& change) {
        platform::MutexLock lock(mutex_);
        ServerConfig copy = config_;
        if (!change(copy) || !CheckServerConfig(copy).empty() || !SaveServerConfig(copy, path_, site_))
            return false;
        config_ = std::move(copy);
        return true;
    }
    // Reads the file again and makes it live, except the elements listed in atNextStart.
    [[nodiscard]] ConfigReload Reload();
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] const SiteSettings& Site() const { return site_; }

private:
    mutable platform::Mutex mutex_;  // also keeps the writes of the file apart
    ServerConfig config_ GUARDED_BY(mutex_);
    const std::string path_;
    const SiteSettings& site_;
};

}  // namespace quillet::storage
