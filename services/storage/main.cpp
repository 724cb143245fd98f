// QuilletServer: the storage server, and the administrator's commands for its configuration.

#include "services/common/service_run.h"
#include "platform/file_system.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "services/storage/admin_commands.h"
#include "services/storage/pending_config.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/option_reader.h"
#include "shared/program_info.h"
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

// The server, its log and its configuration, as the shared start-up runs them.
class ServerService final : public service::RunningService {
public:
    ServerService(ServerConfig config, const std::string& path, const SiteSettings& site)
        : log_(config.dataFolder + "/logs", ServerLog::Echo::Stdout),
          store_(std::move(config), path, site),
          server_(store_, log_, site) {}

    bool Start(std::string& error) override { return server_.Start(error); }
    std::uint16_t Port() const override { return server_.Port(); }
    void Stop() override {
        log_.Write(LogLevel::Info, "stopping");
        server_.Stop();
        log_.Write(LogLevel::Info, "stopped");
    }
    bool CanReload() const override { return true; }
    void Reload() override { server_.Reload(); }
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
    if (const PendingConfig pending = TakePendingConfig(path, site); pending.outcome != PendingConfig::Outcome::None)
        std::fprintf(stderr, "QuilletServer: %s\n", pending.message.c_str());
    if (!platform::Exists(path)) {
        error = "there is no such file: create the configuration with 'QuilletServer init --data DIR' first";
        return nullptr;
    }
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
    if (const auto answered = AnswerInfoOption(args, "QuilletServer", UsageText())) return *answered;
    const std::optional<SiteSettings> site = service::LoadSiteOrTell("QuilletServer");
    if (!site) return service::kExitRefused;
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stderr);
        return service::kExitUsage;
    }
    if (args[0].rfind("--", 0) == 0) {
        const ReadOptionsResult read = ReadOptions(args, {{"--config", OptionSpec::Kind::Value}});
        if (!read.ok() || !read.options.Has("--config")) {
            std::fprintf(stderr, "QuilletServer: %s\n%s", read.ok() ? "--config FILE is needed" : read.Error().c_str(),
                         UsageText().c_str());
            return service::kExitUsage;
        }
        return service::RunService("QuilletServer", read.options.Value("--config"), *site, MakeServer);
    }
    // A backup asks between its files whether SIGINT or SIGTERM came, and then removes its lock.
    platform::BlockTerminationSignals();
    const AdminProgress progress{&std::cerr, [] { return platform::TakePendingTermination(); }};
    // A person at a terminal is asked for each secret; piped input is read line by line.
    const AdminResult r =
        RunAdminCommand(args, std::cin, *site, platform::StandardInputIsTerminal() ? &std::cerr : nullptr, progress);
    std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", r.message.c_str());
    return r.exitCode;
}
