// QuilletServerRemote: the administrator's window on a storage server.

#include "remote/server_remote_app.h"
#include "shared/added_slots.h"
#include "shared/program_info.h"
#include "ui/display_check.h"
#include "ui/qt_prompter.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

std::string UsageText() {
    return "usage: QuilletServerRemote\n"
           "       QuilletServerRemote --help | --version\n"
           "\n"
           "Opens the administrator's window on a storage server: read a client pre-configuration\n"
           "file, ping the server, change its remote password, upload configuration files and\n"
           "download its logs.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so they work without a display.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto answered = quillet::AnswerInfoOption(arguments, "QuilletServerRemote", UsageText()))
        return *answered;
    if (!quillet::ui::DisplayAvailable())
        return quillet::ui::ReportNoDisplay("QuilletServerRemote", quillet::added_slot::kNoDisplayForWindow);
    QApplication application(argc, argv);
    quillet::ui::QtPrompter prompter;
    quillet::remote::CQuilletServerRemoteApp app(prompter);
    return app.Run();
}
