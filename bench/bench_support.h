#pragma once
// What the server benchmarks share: their "--name number" options, a work folder removed at the
// end, and a configuration of one project with one user for a server on a free port of 127.0.0.1.

#include "platform/file_system.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <cstdlib>
#include <map>
#include <string>

namespace quillet::bench {

// Reads "--name number" pairs into the named values (each from 1 to 100 000); false for an
// unknown name, a value out of range or a name without its value.
inline bool ReadNumberOptions(int argc, char** argv, const std::map<std::string, int*>& values) {
    if (argc % 2 == 0) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto named = values.find(argv[i]);
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (named == values.end() || *end != '\0' || value < 1 || value > 100000) return false;
        *named->second = static_cast<int>(value);
    }
    return true;
}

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
