// QuilletClient: the file-sync client. Without options it is the tray client (the desktop shell);
// --headless and --once run the same client core without a window.

#include "client/app/client_options.h"
#include "client/app/control_command.h"
#include "client/app/headless_runner.h"
#include "client/app/history_command.h"
#include "client/app/status_command.h"
#include "shared/program_info.h"
#ifdef QUILLET_WITH_SHELL
#include "client/app/client_timings.h"
#include "client/shell/client_app.h"
#include "shared/added_slots.h"
#include "ui/display_check.h"
#endif

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quillet::app;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto answered = quillet::AnswerInfoOption(arguments, "QuilletClient", ClientUsageText()))
        return *answered;
    const ClientOptions options = ParseClientOptions(arguments);
    switch (options.mode) {
        case RunMode::Help:
            std::fputs(ClientUsageText().c_str(), stdout);
            return 0;
        case RunMode::UsageError:
            std::fprintf(stderr, "QuilletClient: %s\n\n%s", options.error.c_str(), ClientUsageText().c_str());
            return 2;
        case RunMode::Headless:
        case RunMode::Once:
            return RunHeadless(options);
        case RunMode::Status:
            return RunStatus(options.baseFolder);
        case RunMode::Control:
            return RunControl(options);
        case RunMode::History:
        case RunMode::Deleted:
        case RunMode::Restore:
            return RunHistoryCommand(options);
        case RunMode::Window: {
#ifdef QUILLET_WITH_SHELL
            if (!quillet::ui::DisplayAvailable())
                return quillet::ui::ReportNoDisplay("QuilletClient", quillet::added_slot::kNoDisplay);
            const ClientTimings timings = options.shortTiming ? ShortTimings() : RealTimings();
            return quillet::shell::CQuilletClientApp::Run(argc, argv, options.baseFolder,
                                                          {timings.protocol, timings.sync, timings.core});
#else
            break;
#endif
        }
    }
    std::fprintf(stderr, "QuilletClient: this build has no window yet; run it with --headless or --once\n\n%s",
                 ClientUsageText().c_str());
    return 2;
}
