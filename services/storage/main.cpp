// QuilletServer: the storage server, and the administrator's commands for its configuration.

#include "platform/file_system.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "services/storage/admin_commands.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace quillet;
using namespace quillet::storage;

namespace {

// A configuration sent by the server-remote program waits beside the file; it was checked when
// it came, and is checked again before it replaces the file.
void TakePendingConfig(const std::string& path, const SiteSettings& site) {
    const std::string pending = path + ".pending";
    if (!platform::Exists(pending)) return;
    const ConfigLoad check = LoadServerConfig(pending, site);
    if (!check.config) {
        std::fprintf(stderr, "QuilletServer: uploaded configuration refused: %s\n", check.error.c_str());
        (void)platform::RenameReplace(pending, path + ".refused");
        return;
    }
    (void)platform::RenameReplace(path, path + ".previous");
    if (platform::RenameReplace(pending, path))
        std::fprintf(stderr, "QuilletServer: uploaded configuration taken (previous one kept as %s.previous)\n", path.c_str());
}

int RunServer(const std::string& path, const SiteSettings& site) {
    TakePendingConfig(path, site);
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) {
        std::fprintf(stderr, "QuilletServer: configuration '%s' refused: %s\n", path.c_str(), load.error.c_str());
        return 2;
    }
    platform::BlockTerminationSignals();
    ServerLog log(load.config->dataFolder + "/logs", true);
    ConfigStore store(std::move(*load.config), path, site);
    StorageServer server(store, log, site);
    std::string error;
    if (!server.Start(error)) {
        log.Write(LogLevel::Error, error);
        return 3;
    }
    platform::WaitForTermination();
    log.Write(LogLevel::Info, "stopping");
    server.Stop();
    log.Write(LogLevel::Info, "stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        std::fprintf(stderr, "QuilletServer: site settings refused: %s\n", site.error.c_str());
        return 2;
    }
    if (args.size() == 2 && args[0] == "--config") return RunServer(args[1], site.settings);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(UsageText().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    // A person at a terminal is asked for each secret; piped input is read line by line.
    const AdminResult r = RunAdminCommand(args, std::cin, site.settings,
                                          platform::StandardInputIsTerminal() ? &std::cerr : nullptr);
    std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", r.message.c_str());
    return r.exitCode;
}
