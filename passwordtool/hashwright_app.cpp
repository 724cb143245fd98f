#include "passwordtool/hashwright_app.h"

#include "passwordtool/hashwright_dlg.h"
#include "passwordtool/hashwright_template.h"
#include "shared/site_settings.h"
#include "platform/ui_language.h"
#include "shared/message_table.h"
#include "ui/dialog_title.h"
#include "ui/prompter.h"
#include "ui/qt_translations.h"

namespace quillet::hashwright {

int CHashwrightApp::Run() {
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage());
    // Qt's own pickers and buttons speak the table's language too.
    const ui::QtTranslations qtTexts(messages.GetLanguage());

    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        // Forms made with other keys than the site's would be worthless to the administrator.
        (void)prompter_.ShowMessage(ui::MessageRequest{ui::MainDialogTitle(messages, kTitleSlot),
                                                       site.error, ui::MessageButtons::Ok,
                                                       ui::MessageIcon::Error});
        return 1;
    }

    CHashwrightDlg dialog(messages, site.settings);
    dialog.exec();
    return 0;
}

}  // namespace quillet::hashwright
