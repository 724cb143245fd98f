#include "client/app/client_options.h"

#include "shared/config_values.h"
#include "shared/option_reader.h"

namespace quillet::app {

namespace {

constexpr const char* kOneMode = "give one of --headless, --once, --status, --sync-now, --pause and --resume";

// --pause and --resume take a project or none: the word after them is theirs unless it is an
// option. It is taken out here, so that the shared reader sees them as flags.
std::vector<std::string> TakeControlProject(const std::vector<std::string>& arguments, std::string& project) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        rest.push_back(arguments[i]);
        const bool takesProject = arguments[i] == "--pause" || arguments[i] == "--resume";
        if (takesProject && i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0 && project.empty())
            project = arguments[++i];
    }
    return rest;
}

}  // namespace

ClientOptions ParseClientOptions(const std::vector<std::string>& arguments) {
    using Kind = OptionSpec::Kind;
    ClientOptions options;
    std::string project;
    auto fail = [&options](std::string error) {
        options.mode = RunMode::UsageError;
        options.error = std::move(error);
        return options;
    };
    // "--deleted" takes an optional folder, as --pause and --resume take a project: a following
    // word that is no option is its folder.
    std::vector<std::string> words = TakeControlProject(arguments, project);
    std::optional<std::string> deletedFolder;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--deleted" && !words[i + 1].empty() && words[i + 1].rfind("--", 0) != 0) {
            deletedFolder = words[i + 1];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    const ReadOptionsResult read = ReadOptions(words, {{"--headless", Kind::Flag},
                                                       {"--once", Kind::Flag},
                                                       {"--status", Kind::Flag},
                                                       {"--sync-now", Kind::Flag},
                                                       {"--pause", Kind::Flag},
                                                       {"--resume", Kind::Flag},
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
    if (o.CountOf({"--headless", "--once", "--status", "--sync-now", "--pause", "--resume"}) > 1) return fail(kOneMode);
    if (o.CountOf({"--headless", "--once", "--status", "--sync-now", "--pause", "--resume", "--history", "--deleted", "--restore"}) > 1)
        return fail("--history, --deleted and --restore go alone, without another mode");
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
    if (o.Has("--sync-now") || o.Has("--pause") || o.Has("--resume")) {
        options.mode = RunMode::Control;
        options.request.command = o.Has("--sync-now") ? control::ControlCommand::SyncNow
                                  : o.Has("--pause")  ? control::ControlCommand::Pause
                                                      : control::ControlCommand::Resume;
        options.request.project = project;
        if (!project.empty() && !control::ValidProjectArgument(project))
            return fail("'" + project + "' is no project name");
    }
    if (o.Has("--base")) options.baseFolder = o.Value("--base");
    options.shortTiming = o.Has("--short-timing");
    options.confirmDeletions = o.Values("--confirm-deletions");
    options.confirmEmpty = o.Values("--confirm-empty");
    const bool confirms = !options.confirmDeletions.empty() || !options.confirmEmpty.empty();
    if (confirms && (options.mode != RunMode::Window && options.mode != RunMode::Once && options.mode != RunMode::Headless))
        return fail("--confirm-deletions and --confirm-empty go alone, or with --once or --headless");
    // Alone, a confirmation goes to the running client, or else to one cycle of its own.
    if (confirms && options.mode == RunMode::Window) options.mode = RunMode::Once;
    for (const auto* names : {&options.confirmDeletions, &options.confirmEmpty})
        for (const std::string& name : *names)
            if (!control::ValidProjectArgument(name)) return fail("'" + name + "' is no project name");
    return options;
}

std::string ClientUsageText() {
    return "Usage: QuilletClient [--headless | --once | --status] [--base DIR] [--short-timing]\n"
           "                     [--confirm-deletions PROJECT]... [--confirm-empty PROJECT]...\n"
           "       QuilletClient --sync-now | --pause [PROJECT] | --resume [PROJECT] [--base DIR]\n"
           "       QuilletClient --history PATH | --deleted [FOLDER] [--base DIR]\n"
           "       QuilletClient --restore PATH [--version N] [--as NEWPATH] [--base DIR]\n"
           "\n"
           "  --headless      run without a window until SIGINT or SIGTERM; SIGUSR1 syncs every project now\n"
           "  --once          run one cycle of every project, then end; exit status 0 only when every\n"
           "                  cycle succeeded\n"
           "  --status        each project's state (idle, syncing with the files and bytes left, paused,\n"
           "                  error with its cause), its last cycles and counts; asked of the running\n"
           "                  client, else read from the state file; exit status 0 only when no project\n"
           "                  is in error\n"
           "  --sync-now      the running client syncs every project that is not paused now\n"
           "  --pause [PROJECT], --resume [PROJECT]\n"
           "                  the running client pauses or resumes one project, or every one\n"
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
           "                  carry out, once, the deletions that the large-deletion guard held (sent to\n"
           "                  the running client; without one, as --once does)\n"
           "  --confirm-empty PROJECT\n"
           "                  the emptied project folder is meant: delete its files on the server, once\n"
           "  --help          print this text\n"
           "  --version       print the version\n";
}

}  // namespace quillet::app
