#include "setup/dialogs/setup_app.h"

#include "platform/environment.h"
#include "platform/private_folder.h"
#include "platform/ui_language.h"
#include "setup/dialogs/install_job.h"
#include "setup/dialogs/step_controller.h"
#include "setup/setup_slots.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "ui/dialog_title.h"
#include "ui/prompter.h"
#include "ui/qt_translations.h"

namespace quillet::setup {

int CQuilletSetupApp::Run() {
    const SiteSettingsResult site = LoadSiteSettings();
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage(), site.settings);
    // Qt's own pickers and buttons speak the table's language too.
    const ui::QtTranslations qtTexts(messages.GetLanguage());
    if (!site.ok()) {
        (void)prompter_.ShowMessage({ui::MainDialogTitle(messages, slot::kSetup), site.error, ui::MessageButtons::Ok,
                                     ui::MessageIcon::Error});
        return 1;
    }
    const protocol::Timing timing;
    // The private folder of this run, removed with what it holds (the QR picture) at the end.
    const platform::PrivateFolder temp("quillet-setup-");
    InstallJob install;
    SetupSession session(messages, site.settings, timing, prompter_, protocol::VendorWebFetch(site.settings),
                         platform::ExecutableFolder(), temp.Path(), install);
    RunSteps(session);
    session.shared.shutdown.Set();
    return 0;
}

}  // namespace quillet::setup
