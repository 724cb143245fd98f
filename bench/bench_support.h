#pragma once
// What the server benchmarks share: a work folder removed at the end, and a configuration of one
// project with one user for a server on a free port of 127.0.0.1.

#include "platform/file_system.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <string>

namespace quillet::bench {

// A fresh temporary folder, removed with everything in it when the object goes.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix) : path_(platform::MakeTempFolder(prefix)) {}
    ~WorkFolder() {
        if (!path_.empty()) (void)platform::RemoveTree(path_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // "" when the folder could not be made.
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline storage::ServerConfig BenchServerConfig(const std::string& data, const SiteSettings& site, int maxClients,
                                               const std::string& globalKey, const std::string& project,
                                               const std::string& user, const std::string& password) {
    storage::ServerConfig c;
    c.port = 0;
    c.globalKey = globalKey;
    c.remotePasswordHash = HashPassword("remote", site);
    c.discoveryKeyHex = "00112233445566778899aabbccddeeff";
    c.machineIdentifier = "0123456789abcdef0123456789abcdef";
    c.dataFolder = data;
    c.setUp = true;
    c.maxClients = maxClients;
    c.projects.push_back({project, {{user, HashPassword(password, site), {}}}});
    return c;
}

}  // namespace quillet::bench
