// QuilletServer: the storage server, and the administrator's commands for its configuration.

#include "platform/signals.h"
#include "platform/terminal.h"
#include "services/storage/admin_commands.h"
#include "services/storage/pending_config.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace quillet;
using namespace quillet::storage;

namespace {

int RunServer(const std::string& path, const SiteSettings& site) {
    if (const PendingConfig pending = TakePendingConfig(path, site); pending.outcome != PendingConfig::Outcome::None)
        std::fprintf(stderr, "QuilletServer: %s\n", pending.message.c_str());
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) {
        std::fprintf(stderr, "QuilletServer: configuration '%s' refused: %s\n", path.c_str(), load.error.c_str());
        return 2;
    }
    platform::BlockServiceSignals();
    ServerLog log(load.config->dataFolder + "/logs", true);
    ConfigStore store(std::move(*load.config), path, site);
    StorageServer server(store, log, site);
    std::string error;
    if (!server.Start(error)) {
        log.Write(LogLevel::Error, error);
        return 3;
    }
    while (platform::WaitForServiceSignal() == platform::ServiceSignal::Reload) server.Reload();
    log.Write(LogLevel::Info, "stopping");
    server.Stop();
    log.Write(LogLevel::Info, "stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = AnswerInfoOption(args, "QuilletServer", UsageText())) return *answered;
    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        std::fprintf(stderr, "QuilletServer: site settings refused: %s\n", site.error.c_str());
        return 2;
    }
    if (args.size() == 2 && args[0] == "--config") return RunServer(args[1], site.settings);
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stderr);
        return 1;
    }
    // A person at a terminal is asked for each secret; piped input is read line by line.
    const AdminResult r = RunAdminCommand(args, std::cin, site.settings,
                                          platform::StandardInputIsTerminal() ? &std::cerr : nullptr);
    std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", r.message.c_str());
    return r.exitCode;
}
