#include "services/common/service_run.h"

#include "platform/signals.h"
#include "shared/option_reader.h"
#include "shared/program_info.h"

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

int ServiceMain(const std::string& program, const std::string& usage, int argc, char** argv,
                const MakeService& make) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = AnswerInfoOption(args, program, usage)) return *answered;
    const ReadOptionsResult read = ReadOptions(args, {{"--config", OptionSpec::Kind::Value}});
    if (!read.ok() || !read.options.Has("--config")) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), read.ok() ? "--config FILE is needed" : read.Error().c_str(),
                     usage.c_str());
        return kExitUsage;
    }
    const std::optional<SiteSettings> site = LoadSiteOrTell(program);
    if (!site) return kExitRefused;
    return RunService(program, read.options.Value("--config"), *site, make);
}

int RunService(const std::string& program, const std::string& configPath, const SiteSettings& site,
               const MakeService& make) {
    std::string error;
    std::unique_ptr<RunningService> service = make(configPath, site, error);
    if (!service) {
        std::fprintf(stderr, "%s: configuration '%s' refused: %s\n", program.c_str(), configPath.c_str(),
                     error.c_str());
        return kExitRefused;
    }
    // Before the service starts a thread, so that only the wait below receives the signals.
    const bool reloads = service->CanReload();
    if (reloads) platform::BlockServiceSignals();
    else platform::BlockTerminationSignals();
    if (!service->Start(error)) {
        service->ReportStartFailure(program, error);
        return kExitNotStarted;
    }
    std::printf("listening %u\n", static_cast<unsigned>(service->Port()));
    std::fflush(stdout);
    if (reloads) {
        while (platform::WaitForServiceSignal() == platform::ServiceSignal::Reload) service->Reload();
    } else {
        platform::WaitForTermination();
    }
    service->Stop();
    return kExitStopped;
}

}  // namespace quillet::service
