// QuilletWeb: the vendor web service (address lookup, relay directory, published version,
// discovery list, administrator e-mail, web exchange) over HTTPS.

#include "platform/signals.h"
#include "services/web/web_config.h"
#include "services/web/web_service.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace quillet;
using namespace quillet::web;

namespace {

std::string UsageText() {
    return "usage: QuilletWeb --config QuilletWeb.xml\n"
           "       QuilletWeb --help | --version\n"
           "\n"
           "The vendor web service over HTTPS: address lookup, relay directory, published version,\n"
           "discovery list and the web exchange. Prints \"listening PORT\" once it accepts\n"
           "connections; SIGINT or SIGTERM ends it.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto answered = AnswerInfoOption(args, "QuilletWeb", UsageText())) return *answered;
    if (args.size() != 2 || args[0] != "--config") {
        std::fputs(UsageText().c_str(), stderr);
        return 1;
    }
    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        std::fprintf(stderr, "QuilletWeb: site settings refused: %s\n", site.error.c_str());
        return 2;
    }
    WebConfigLoad load = LoadWebConfig(args[1]);
    if (!load.config) {
        std::fprintf(stderr, "QuilletWeb: configuration '%s' refused: %s\n", args[1].c_str(), load.error.c_str());
        return 2;
    }
    platform::BlockTerminationSignals();
    WebService service(std::move(*load.config), site.settings.discoveryMask);
    std::string error;
    if (!service.Start(error)) {
        std::fprintf(stderr, "QuilletWeb: %s\n", error.c_str());
        return 3;
    }
    // Tests and scripts read the port that was taken.
    std::printf("listening %u\n", static_cast<unsigned>(service.Port()));
    std::fflush(stdout);
    platform::WaitForTermination();
    service.Stop();
    return 0;
}
