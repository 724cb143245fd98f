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
        } else if (a == "--confirm-deletions" || a == "--confirm-empty") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return fail(a + " needs a project name");
            (a == "--confirm-empty" ? options.confirmEmpty : options.confirmDeletions).push_back(arguments[++i]);
        } else if (a == "--short-timing") {
            options.shortTiming = true;
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    if ((!options.confirmDeletions.empty() || !options.confirmEmpty.empty()) &&
        (options.mode == RunMode::Window || options.mode == RunMode::Status))
        return fail("--confirm-deletions and --confirm-empty go with --once or --headless (the tray has its own entry)");
    return options;
}

std::string ClientUsageText() {
    return "Usage: QuilletClient [--headless | --once | --status] [--base DIR] [--short-timing]\n"
           "                     [--confirm-deletions PROJECT]... [--confirm-empty PROJECT]...\n"
           "\n"
           "  --headless      run without a window until SIGINT or SIGTERM; SIGUSR1 syncs every project now\n"
           "  --once          run one cycle of every project, then end; exit status 0 only when every\n"
           "                  cycle succeeded\n"
           "  --status        print each project's last cycle (time, result, files sent and received, the\n"
           "                  error if any); exit status 0 only when every one succeeded\n"
           "  --base DIR      the base folder (Config, logs, Temp, Backup below it)\n"
           "  --short-timing  shortened waits and time-outs, for tests on one machine\n"
           "  --confirm-deletions PROJECT\n"
           "                  carry out, once, the deletions that the large-deletion guard held\n"
           "  --confirm-empty PROJECT\n"
           "                  the emptied project folder is meant: delete its files on the server, once\n"
           "  --help          print this text\n"
           "  --version       print the version\n";
}

}  // namespace quillet::app
