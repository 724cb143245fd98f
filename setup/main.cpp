// QuilletSetup: the setup wizard, and its command-line forms for machines without a desktop.

#include "platform/environment.h"
#include "platform/ui_language.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "setup/command_line.h"
#include "shared/message_table.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"

#ifdef QUILLET_SETUP_DIALOGS
#include "setup/dialogs/setup_app.h"
#include "ui/qt_prompter.h"

#include <QApplication>
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    using namespace quillet;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Answered before anything is read or a window opens, so they work anywhere.
    if (const auto answered = AnswerInfoOption(arguments, "QuilletSetup", setup::UsageText())) return *answered;
    if (!setup::IsCommandLineForm(arguments)) {
#ifdef QUILLET_SETUP_DIALOGS
        QApplication application(argc, argv);
        ui::QtPrompter prompter;
        setup::CQuilletSetupApp app(prompter);
        return app.Run();
#endif
    }
    // No QApplication here: these forms run where there is no display.
    const SiteSettingsResult site = LoadSiteSettings();
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage(), site.settings);
    if (!site.ok()) {
        std::cerr << "QuilletSetup: " << site.error << "\n";
        return setup::kExitFailed;
    }
    const protocol::Timing timing;
    protocol::SharedValues shared;
    const setup::CommandEnvironment environment{messages, site.settings, timing, shared,
                                                protocol::VendorWebFetch(site.settings),
                                                platform::ExecutableFolder()};
    return setup::RunCommandLine(arguments, std::cin, std::cout, std::cerr, environment);
}
