// Hashwright: the password tool.

#include "passwordtool/command_line.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"

#ifdef QUILLET_HASHWRIGHT_DIALOG
#include "passwordtool/hashwright_app.h"
#include "shared/added_slots.h"
#include "ui/display_check.h"
#include "ui/qt_prompter.h"

#include <QApplication>
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    using namespace quillet::hashwright;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto answered = quillet::AnswerInfoOption(arguments, "Hashwright", UsageText())) return *answered;
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.mode) {
        case RunMode::Help:
            std::cout << UsageText();
            return kExitOk;
        case RunMode::UsageError:
            std::cerr << "Hashwright: " << commandLine.error << "\n\n" << UsageText();
            return kExitUsage;
        case RunMode::Stdin:
            // No QApplication here: this mode runs where there is no display.
            return RunStdin(std::cin, std::cout, std::cerr, quillet::LoadSiteSettings());
        case RunMode::Dialog:
            break;
    }
#ifdef QUILLET_HASHWRIGHT_DIALOG
    if (!quillet::ui::DisplayAvailable())
        return quillet::ui::ReportNoDisplay("Hashwright", quillet::added_slot::kNoDisplayForWindow);
    QApplication application(argc, argv);
    quillet::ui::QtPrompter prompter;
    CHashwrightApp app(prompter);
    return app.Run();
#else
    std::cerr << "Hashwright: this build has no window; use --stdin\n\n" << UsageText();
    return kExitUsage;
#endif
}
