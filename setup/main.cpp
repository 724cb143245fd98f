// QuilletSetup: the setup wizard, and its command-line forms for machines without a desktop.

#include "platform/environment.h"
#include "platform/ui_language.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "setup/command_line.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    using namespace quillet;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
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
