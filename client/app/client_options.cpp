#include "client/app/client_options.h"

#include "shared/config_values.h"
#include "shared/option_reader.h"

namespace quillet::app {

ClientOptions ParseClientOptions(const std::vector<std::string>& arguments) {
    using Kind = OptionSpec::Kind;
    ClientOptions options;
    // "--deleted" takes an optional folder: a following word that is no option is its folder.
    std::vector<std::string> words = arguments;
    std::optional<std::string> deletedFolder;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--deleted" && !words[i + 1].empty() && words[i + 1].rfind("--", 0) != 0) {
            deletedFolder = words[i + 1];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    auto fail = [&options](std::string error) {
        options.mode = RunMode::UsageError;
        options.error = std::move(error);
        return options;
    };
    const ReadOptionsResult read = ReadOptions(words, {{"--headless", Kind::Flag},
                                                           {"--once", Kind::Flag},
                                                           {"--status", Kind::Flag},
                                                           {"--base", Kind::Value},
                                                           {"--confirm-deletions", Kind::Values},
                                                           {"--confirm-empty", Kind::Values},
                                                           {"--short-timing", Kind::Flag},
                                                           {"--history", Kind::Value},
                                                           {"--deleted", Kind::Flag},
                                                           {"--restore", Kind::Value},
                                                           {"--version", Kind::Value},
                                                           {"--as", Kind::Value},
                                                           {"--help", Kind::Flag, "-h"}});
    if (!read.ok()) return fail(read.Error());
    const Options& o = read.options;
    if (o.Has("--help")) {
        options.mode = RunMode::Help;
        return options;
    }
    if (o.CountOf({"--headless", "--once", "--status"}) > 1) return fail("give one of --headless, --once and --status");
    if (o.CountOf({"--headless", "--once", "--status", "--history", "--deleted", "--restore"}) > 1)
        return fail("--history, --deleted and --restore go alone, without --headless, --once or --status");
    if ((o.Has("--version") || o.Has("--as")) && !o.Has("--restore")) return fail("--version and --as go with --restore");
    if (o.Has("--history")) {
        options.mode = RunMode::History;
        options.path = o.Value("--history");
    } else if (o.Has("--deleted")) {
        options.mode = RunMode::Deleted;
        options.path = deletedFolder.value_or("");
    } else if (o.Has("--restore")) {
        options.mode = RunMode::Restore;
        options.path = o.Value("--restore");
        if (o.Has("--as")) options.restoreAs = o.Value("--as");
        if (o.Has("--version")) {
            long long n = 0;
            if (!ParseBoundedNumber(o.Value("--version"), 1, 1000000, n))
                return fail("--version needs a number from 1 (the newest, as --history lists them)");
            options.version = static_cast<int>(n);
        }
    } else if (o.Has("--once")) options.mode = RunMode::Once;
    else if (o.Has("--status")) options.mode = RunMode::Status;
    else if (o.Has("--headless")) options.mode = RunMode::Headless;
    if (o.Has("--base")) options.baseFolder = o.Value("--base");
    options.shortTiming = o.Has("--short-timing");
    options.confirmDeletions = o.Values("--confirm-deletions");
    options.confirmEmpty = o.Values("--confirm-empty");
    if ((!options.confirmDeletions.empty() || !options.confirmEmpty.empty()) &&
        options.mode != RunMode::Once && options.mode != RunMode::Headless)
        return fail("--confirm-deletions and --confirm-empty go with --once or --headless (the tray has its own entry)");
    return options;
}

std::string ClientUsageText() {
    return "Usage: QuilletClient [--headless | --once | --status] [--base DIR] [--short-timing]\n"
           "                     [--confirm-deletions PROJECT]... [--confirm-empty PROJECT]...\n"
           "       QuilletClient --history PATH | --deleted [FOLDER] [--base DIR]\n"
           "       QuilletClient --restore PATH [--version N] [--as NEWPATH] [--base DIR]\n"
           "\n"
           "  --headless      run without a window until SIGINT or SIGTERM; SIGUSR1 syncs every project now\n"
           "  --once          run one cycle of every project, then end; exit status 0 only when every\n"
           "                  cycle succeeded\n"
           "  --status        print each project's last cycle (time, result, files sent and received, the\n"
           "                  error if any); exit status 0 only when every one succeeded\n"
           "  --history PATH  list the earlier versions of a file in a project folder, newest first,\n"
           "                  from this PC's trash and the server's\n"
           "  --deleted [FOLDER]\n"
           "                  list the deleted files below a folder of a project (without FOLDER: the\n"
           "                  project of the current folder, or every project)\n"
           "  --restore PATH  bring back a file's newest earlier version, or a deleted file, or every\n"
           "                  deleted file below a folder; the file that stands there goes to the trash\n"
           "                  first, and the restored file syncs as a new change\n"
           "  --version N     with --restore: the version numbered N by --history\n"
           "  --as NEWPATH    with --restore: put it there instead\n"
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
