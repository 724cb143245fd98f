#include "client/app/client_options.h"


namespace quillet::app {

namespace {
constexpr const char* kOneMode = "give one of --headless, --once, --status, --sync-now, --pause and --resume";
}  // namespace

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
            if (modeGiven) return fail(kOneMode);
            options.mode = a == "--once" ? RunMode::Once : a == "--status" ? RunMode::Status : RunMode::Headless;
            modeGiven = true;
        } else if (a == "--sync-now" || a == "--pause" || a == "--resume") {
            if (modeGiven) return fail(kOneMode);
            options.mode = RunMode::Control;
            options.request.command = a == "--sync-now" ? control::ControlCommand::SyncNow
                                      : a == "--pause"  ? control::ControlCommand::Pause
                                                        : control::ControlCommand::Resume;
            // The project is optional: the next argument, unless it is an option.
            if (a != "--sync-now" && i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
                options.request.project = arguments[++i];
                if (!control::ValidProjectArgument(options.request.project))
                    return fail(a + ": '" + options.request.project + "' is no project name");
            }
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
    const bool confirms = !options.confirmDeletions.empty() || !options.confirmEmpty.empty();
    if (confirms && (options.mode == RunMode::Status || options.mode == RunMode::Control))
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
