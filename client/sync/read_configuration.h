#pragma once
// ReadConfiguration: the client's settings and project list from "Config/QuilletClient.xml" under
// the base folder. Runs once at start-up, before any worker thread exists.

#include "client/sync/client_settings.h"
#include "client/sync/config_report.h"
#include "client/sync/project_record.h"
#include "client/sync/server_address_resolver.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

class MessageTable;
struct SiteSettings;

struct ClientConfiguration {
    ClientSettings settings;
    // File order; empty when the file could not be loaded.
    std::vector<std::unique_ptr<ProjectRecord>> projects;
    bool loaded = false;  // false: the file could not be loaded and the presets stand
    // A value that no session can work with (named with its element): ServerListenPort outside
    // 1-65535 while the relay is off. The projects are then left out, so that nothing is
    // synchronised against the wrong place.
    std::string refusal;
    // Values refused and left at their defaults (a bandwidth limit out of range), a line each,
    // for the log; the rest of the configuration stands.
    std::vector<std::string> warnings;
};

// The configuration file under the base folder.
[[nodiscard]] std::string ConfigurationFilePath(const std::string& baseFolder);

// The values that stand when the file cannot be loaded.
[[nodiscard]] ClientSettings ConfigurationPresets(const SiteSettings& site);

// Never fails: a file that cannot be loaded gives the presets, no projects and the balloon
// "Unable to read configuration!" through report; the resolver is then not called. A project
// element with any of its four required values missing or empty ends the list there, silently.
[[nodiscard]] ClientConfiguration ReadConfiguration(const std::string& baseFolder, const SiteSettings& site,
                                                    const MessageTable& messages,
                                                    ServerAddressResolver& resolver, ConfigReport& report);

}  // namespace quillet
