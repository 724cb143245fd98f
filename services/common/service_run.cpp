#include "services/common/service_run.h"

#include "platform/signals.h"

#include <cstdio>

namespace quillet::service {

void RunningService::ReportStartFailure(const std::string& program, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
}

std::optional<SiteSettings> LoadSiteOrTell(const std::string& program) {
    const SiteSettingsResult site = LoadSiteSettings();
    if (site.ok()) return site.settings;
    std::fprintf(stderr, "%s: site settings refused: %s\n", program.c_str(), site.error.c_str());
    return std::nullopt;
}

std::optional<std::string> ConfigArgument(const std::string& program, const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--config") return args[1];
    std::fprintf(stderr, "usage: %s --config %s.xml\n", program.c_str(), program.c_str());
    return std::nullopt;
}

int ServiceMain(const std::string& program, int argc, char** argv, const MakeService& make) {
    const std::optional<std::string> config = ConfigArgument(program, std::vector<std::string>(argv + 1, argv + argc));
    if (!config) return kExitUsage;
    const std::optional<SiteSettings> site = LoadSiteOrTell(program);
    if (!site) return kExitRefused;
    return RunService(program, *config, *site, make);
}

int RunService(const std::string& program, const std::string& configPath, const SiteSettings& site,
               const MakeService& make) {
    // Before any thread starts, so that only the wait below receives the signals.
    platform::BlockTerminationSignals();
    std::string error;
    std::unique_ptr<RunningService> service = make(configPath, site, error);
    if (!service) {
        std::fprintf(stderr, "%s: configuration '%s' refused: %s\n", program.c_str(), configPath.c_str(),
                     error.c_str());
        return kExitRefused;
    }
    if (!service->Start(error)) {
        service->ReportStartFailure(program, error);
        return kExitNotStarted;
    }
    std::printf("listening %u\n", static_cast<unsigned>(service->Port()));
    std::fflush(stdout);
    platform::WaitForTermination();
    service->Stop();
    return kExitStopped;
}

}  // namespace quillet::service
