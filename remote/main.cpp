// QuilletServerRemote: the administrator's window on a storage server, and its terminal forms
// for servers administered over SSH.

#include "platform/terminal.h"
#include "platform/ui_language.h"
#include "protocol/timing.h"
#include "remote/command_line.h"
#include "remote/server_remote_app.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "shared/program_info.h"
#include "shared/site_settings.h"
#include "ui/display_check.h"
#include "ui/qt_prompter.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The terminal forms: no QApplication, so they run where there is no display.
int RunTerminalForm(const std::vector<std::string>& arguments) {
    using namespace quillet;
    const SiteSettingsResult site = LoadSiteSettings();
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage(), site.settings);
    if (!site.ok()) {
        std::cerr << "QuilletServerRemote: " << site.error << "\n";
        return remote::kExitFailed;
    }
    // The questions go to standard error, so that standard output holds the results alone.
    const remote::SecretStreams secrets{std::cin, platform::StandardInputIsTerminal() ? &std::cerr : nullptr};
    return remote::RunCommandLine(arguments, secrets, std::cout, std::cerr, messages, site.settings,
                                  protocol::Timing{});
}

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so they work without a display.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto answered = quillet::AnswerInfoOption(arguments, "QuilletServerRemote", quillet::remote::UsageText()))
        return *answered;
    if (!arguments.empty()) return RunTerminalForm(arguments);
    if (!quillet::ui::DisplayAvailable())
        return quillet::ui::ReportNoDisplay("QuilletServerRemote", quillet::added_slot::kNoDisplayForWindow);
    QApplication application(argc, argv);
    quillet::ui::QtPrompter prompter;
    quillet::remote::CQuilletServerRemoteApp app(prompter);
    return app.Run();
}
