#include "client/app/client_options.h"

#include "shared/option_reader.h"

namespace quillet::app {

ClientOptions ParseClientOptions(const std::vector<std::string>& arguments) {
    using Kind = OptionSpec::Kind;
    ClientOptions options;
    auto fail = [&options](std::string error) {
        options.mode = RunMode::UsageError;
        options.error = std::move(error);
        return options;
    };
    const ReadOptionsResult read = ReadOptions(arguments, {{"--headless", Kind::Flag},
                                                           {"--once", Kind::Flag},
                                                           {"--status", Kind::Flag},
                                                           {"--base", Kind::Value},
                                                           {"--confirm-deletions", Kind::Values},
                                                           {"--confirm-empty", Kind::Values},
                                                           {"--short-timing", Kind::Flag},
                                                           {"--help", Kind::Flag, "-h"}});
    if (!read.ok()) return fail(read.Error());
    const Options& o = read.options;
    if (o.Has("--help")) {
        options.mode = RunMode::Help;
        return options;
    }
    if (o.CountOf({"--headless", "--once", "--status"}) > 1) return fail("give one of --headless, --once and --status");
    if (o.Has("--once")) options.mode = RunMode::Once;
    else if (o.Has("--status")) options.mode = RunMode::Status;
    else if (o.Has("--headless")) options.mode = RunMode::Headless;
    if (o.Has("--base")) options.baseFolder = o.Value("--base");
    options.shortTiming = o.Has("--short-timing");
    options.confirmDeletions = o.Values("--confirm-deletions");
    options.confirmEmpty = o.Values("--confirm-empty");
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
