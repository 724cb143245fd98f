#include "remote/server_remote_app.h"

#include "platform/environment.h"
#include "platform/terminal.h"
#include "platform/ui_language.h"
#include "protocol/timing.h"
#include "remote/remote_templates.h"
#include "remote/server_remote_dlg.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "ui/dialog_title.h"
#include "ui/prompter.h"
#include "ui/qt_translations.h"

namespace quillet::remote {

int CQuilletServerRemoteApp::Run() {
    const SiteSettingsResult site = LoadSiteSettings();
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage(), site.settings);
    // Qt's own pickers and buttons speak the table's language too.
    const ui::QtTranslations qtTexts(messages.GetLanguage());
    if (!site.ok()) {
        // Session keys built from other values than the server's would never be agreed.
        (void)prompter_.ShowMessage({ui::MainDialogTitle(messages, slot::kServerRemoteTitle),
                                     site.error, ui::MessageButtons::Ok, ui::MessageIcon::Error});
        return 1;
    }
    // The sockets of this platform need no initialisation; the archives go to the current folder.
    CQuilletServerRemoteDlg dialog(messages, site.settings, protocol::Timing{}, prompter_, "");
    // Without a terminal the program was started from a desktop: the user chooses where.
    if (!platform::StandardInputIsTerminal()) dialog.AskWhereToSaveLogs(platform::HomeFolder());
    dialog.exec();
    return 0;
}

}  // namespace quillet::remote
