#include "client/shell/client_app.h"

#include "client/shell/main_dialog.h"
#include "client/shell/shell_slots.h"
#include "client/shell/shell_templates.h"
#include "platform/signal_watch.h"
#include "platform/ui_language.h"
#include "protocol/vendor_web_fetch.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "ui/dialog_title.h"
#include "ui/qt_prompter.h"
#include "ui/qt_translations.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <memory>

namespace quillet::shell {

int CQuilletClientApp::Run(int& argc, char** argv, const std::optional<std::string>& baseFolder,
                           const TrayClientTimings& timings) {
    // Before QApplication starts any thread, so that the signals reach only the descriptor.
    const std::unique_ptr<platform::SignalWatch> signals = platform::SignalWatch::Create();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuilletClient"));
    QApplication::setDesktopFileName(QStringLiteral("quillet-client"));
    // The client lives in the tray: hiding its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::QtPrompter prompter;

    const SiteSettingsResult site = LoadSiteSettings();
    MessageTable messages;
    LoadMessageTable(messages, platform::UserDefaultUiLanguage(), site.settings);
    // Qt's own pickers and buttons speak the table's language too.
    const ui::QtTranslations qtTexts(messages.GetLanguage());
    if (!site.ok()) {
        (void)prompter.ShowMessage({ui::MainDialogTitle(messages, slot::kClient), site.error, ui::MessageButtons::Ok,
                                    ui::MessageIcon::Error});
        return 1;
    }
    const SystemLocalClock clock;
    TrayClientSetup setup{site.settings,  messages, timings.protocol,
                          timings.sync,   timings.core, clock,
                          prompter,       baseFolder,   QSystemTrayIcon::isSystemTrayAvailable(),
                          protocol::VendorWebFetch(site.settings)};
    CMainDialog dialog(setup);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signals) {
        signalNotifier = std::make_unique<QSocketNotifier>(signals->Descriptor(), QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &dialog, [&signals, &dialog] {
            switch (signals->Wait(0)) {
                case platform::ProcessSignal::Terminate: dialog.ShutdownWithoutQuestion(); break;
                case platform::ProcessSignal::SyncNow: dialog.SendCommand(kCmdSynchroniseNow); break;
                case platform::ProcessSignal::Reload: dialog.Core().ReloadBandwidthLimits(); break;
                case platform::ProcessSignal::None: break;
            }
        });
    }
    dialog.Initialise();
    if (!dialog.Ended()) loop.exec();
    return 0;
}

}  // namespace quillet::shell
