// QuilletServer: the storage server, and the administrator's commands for its configuration.

#include "platform/file_system.h"
#include "services/common/service_run.h"
#include "services/storage/admin_commands.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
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

// The server, its log and its configuration, as the shared start-up runs them.
class ServerService final : public service::RunningService {
public:
    ServerService(ServerConfig config, const std::string& path, const SiteSettings& site)
        : log_(config.dataFolder + "/logs", true), store_(std::move(config), path, site), server_(store_, log_, site) {}

    bool Start(std::string& error) override { return server_.Start(error); }
    std::uint16_t Port() const override { return server_.Port(); }
    void Stop() override {
        log_.Write(LogLevel::Info, "stopping");
        server_.Stop();
        log_.Write(LogLevel::Info, "stopped");
    }
    void ReportStartFailure(const std::string&, const std::string& error) override {
        log_.Write(LogLevel::Error, error);
    }

private:
    ServerLog log_;
    ConfigStore store_;
    StorageServer server_;
};

std::unique_ptr<service::RunningService> MakeServer(const std::string& path, const SiteSettings& site,
                                                    std::string& error) {
    TakePendingConfig(path, site);
    ConfigLoad load = LoadServerConfig(path, site);
    if (!load.config) {
        error = load.error;
        return nullptr;
    }
    return std::make_unique<ServerService>(std::move(*load.config), path, site);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::optional<SiteSettings> site = service::LoadSiteOrTell("QuilletServer");
    if (!site) return service::kExitRefused;
    if (args.size() == 2 && args[0] == "--config") return service::RunService("QuilletServer", args[1], *site, MakeServer);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(UsageText().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const AdminResult r = RunAdminCommand(args, std::cin, *site);
    std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", r.message.c_str());
    return r.exitCode;
}
