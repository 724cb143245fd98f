// QuilletRelay: introduces clients by their machine identifier and forwards their bytes to the
// storage server of that identifier.

#include "platform/signals.h"
#include "services/relay/relay_config.h"
#include "services/relay/relay_log.h"
#include "services/relay/relay_server.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace quillet;
using namespace quillet::relay;

namespace {

std::string UsageText() {
    return "usage: QuilletRelay --config QuilletRelay.xml\n"
           "       QuilletRelay --help | --version\n"
           "\n"
           "Pairs clients with the storage server of the machine identifier they send and forwards\n"
           "their bytes. Prints \"listening PORT\" once it accepts connections; SIGINT or SIGTERM ends it.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = AnswerInfoOption(args, "QuilletRelay", UsageText())) return *answered;
    if (args.size() != 2 || args[0] != "--config") {
        std::fputs(UsageText().c_str(), stderr);
        return 1;
    }
    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        std::fprintf(stderr, "QuilletRelay: site settings refused: %s\n", site.error.c_str());
        return 2;
    }
    RelayConfigLoad load = LoadRelayConfig(args[1]);
    if (!load.config) {
        std::fprintf(stderr, "QuilletRelay: configuration '%s' refused: %s\n", args[1].c_str(), load.error.c_str());
        return 2;
    }
    platform::BlockTerminationSignals();
    RelayLog log(true);
    RelayServer server(std::move(*load.config), site.settings, log);
    std::string error;
    if (!server.Start(error)) {
        log.Write(error);
        return 3;
    }
    // Tests and scripts read the port that was taken.
    std::printf("listening %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    platform::WaitForTermination();
    server.Stop();
    return 0;
}
