// QuilletServerRemote: the administrator's window on a storage server.

#include "remote/server_remote_app.h"
#include "ui/qt_prompter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quillet::ui::QtPrompter prompter;
    quillet::remote::CQuilletServerRemoteApp app(prompter);
    return app.Run();
}
