#include "client/app/client_options.h"

namespace quillet::app {

ClientOptions ParseClientOptions(const std::vector<std::string>& arguments) {
    ClientOptions options;
    auto fail = [&options](std::string error) {
        options.mode = RunMode::UsageError;
        options.error = std::move(error);
        return options;
    };
    bool modeGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            options.mode = RunMode::Help;
            return options;
        }
        if (a == "--headless" || a == "--once" || a == "--status") {
            if (modeGiven) return fail("give one of --headless, --once and --status");
            options.mode = a == "--once" ? RunMode::Once : a == "--status" ? RunMode::Status : RunMode::Headless;
            modeGiven = true;
        } else if (a == "--base") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return fail("--base needs a folder");
            options.baseFolder = arguments[++i];
        } else if (a == "--short-timing") {
            options.shortTiming = true;
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    return options;
}

std::string ClientUsageText() {
    return "Usage: QuilletClient [--headless | --once | --status] [--base DIR] [--short-timing]\n"
           "\n"
           "  --headless      run without a window until SIGINT or SIGTERM; SIGUSR1 syncs every project now\n"
           "  --once          run one cycle of every project, then end; exit status 0 only when every\n"
           "                  cycle succeeded\n"
           "  --status        print each project's last cycle (time, result, files sent and received, the\n"
           "                  error if any); exit status 0 only when every one succeeded\n"
           "  --base DIR      the base folder (Config, logs, Temp, Backup below it)\n"
           "  --short-timing  shortened waits and time-outs, for tests on one machine\n"
           "  --help          print this text\n"
           "  --version       print the version\n";
}

}  // namespace quillet::app
