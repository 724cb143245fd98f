// QuilletServerRemote: the administrator's window on a storage server.

#include "remote/server_remote_app.h"
#include "shared/added_slots.h"
#include "ui/display_check.h"
#include "ui/qt_prompter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!quillet::ui::DisplayAvailable())
        return quillet::ui::ReportNoDisplay("QuilletServerRemote", quillet::added_slot::kNoDisplayForWindow);
    QApplication application(argc, argv);
    quillet::ui::QtPrompter prompter;
    quillet::remote::CQuilletServerRemoteApp app(prompter);
    return app.Run();
}
