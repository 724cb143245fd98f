#pragma once
// CMainDialog (template 102): the tray client's hidden main window. It owns the client core, the
// logging window, the balloon and the tray menu; it runs the one timer that drives the core and
// receives the worker threads' messages as Qt events (QtMessageSink). Shown only for an instant:
// whatever shows it minimises it into the tray again and shows the logging window instead.

#include "client/shell/balloon_window.h"
#include "client/shell/logging_dialog.h"
#include "client/shell/qt_message_sink.h"
#include "client/shell/tray_dialog.h"
#include "client/shell/tray_status.h"
#include "client/maintenance/update_check.h"
#include "client/sync/client_core.h"
#include "client/sync/client_shell.h"

#include <QMenu>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace quillet::ui {
class Prompter;
}

namespace quillet::shell {

// What the tray client runs with; everything referenced must outlive the dialog.
struct TrayClientSetup {
    const SiteSettings& site;
    const MessageTable& messages;
    const protocol::Timing& protocolTiming;
    const sync::SyncTiming& syncTiming;
    const sync::CoreTiming& coreTiming;
    const LocalClock& clock;
    ui::Prompter& prompter;
    std::optional<std::string> baseFolder;  // the --base folder; else the usual choice
    bool trayAvailable = true;
    maintenance::WebBodyFetch fetchWebBody;  // the vendor web service; empty: no update check
};

class CMainDialog final : public CTrayDialog, public sync::ClientShell {
    Q_OBJECT

public:
    explicit CMainDialog(const TrayClientSetup& setup);
    ~CMainDialog() override;

    // The main dialog's initialisation: the core's start, then title, icon, tooltip and menu, the
    // tray, the root-folder icons and the logging window, and the timer. A second instance only
    // starts the timer, whose first tick ends the dialog.
    void Initialise();
    // Timer 1.
    void OnTimer();

    // The menu commands (also reached through SendCommand with their ids).
    void ConfirmDeletions();
    // "Pause synchronisation" for every project, or "Resume" while all are paused.
    void PauseOrResume();
    void SynchroniseNow();
    void ShowLogging();
    void PingServer();
    void ChangePassword();
    // "Restore files...": the dialog of earlier versions and deleted files.
    void RestoreFiles();
    void ShutdownClient();
    // "Shutdown client" without the question: the system asks the client to end (SIGTERM from a
    // log-out or a service stop, SIGINT).
    void ShutdownWithoutQuestion();
    // "On OK" of the change-password dialog: the pending change, its log line and balloon.
    void RecordPasswordChange(ProjectRecord* project, const std::string& oldPassword, const std::string& newPassword);

    // sync::ClientShell
    void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) override;
    void ShowLogLine(const std::string& line, LogLevel level) override;
    void DayChanged() override;
    void BeforeProjectsStart() override;
    [[nodiscard]] LogLevel WindowLogLevel(LogLevel configured) const override;
    void ShowTransferProgress(const protocol::TransferProgress& progress) override;
    void PauseChanged() override;
    // Asks with a yes/no box.
    [[nodiscard]] sync::RootOffer OfferToCreateRoot(const std::string& projectName,
                                                    const std::string& rootFolder) override;

    [[nodiscard]] sync::ClientCore& Core() { return core_; }
    [[nodiscard]] CLoggingDialog* Logging() const { return logging_.get(); }
    [[nodiscard]] BalloonWindow& Balloon() { return balloon_; }
    [[nodiscard]] const TrayStatus& Status() const { return status_; }
    [[nodiscard]] bool SecondInstance() const { return secondInstance_; }
    [[nodiscard]] bool Started() const { return started_; }
    [[nodiscard]] bool Ended() const { return ended_; }
    [[nodiscard]] QAction* MenuAction(int command) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void OnOK() override {}
    // Closing the main dialog is "Shutdown client".
    void OnCancel() override { ShutdownClient(); }
    void OnSystemCommand() override { balloon_.CloseBalloon(); }

private:
    void BuildMenu();
    void RefreshTrayState();
    void End();
    [[nodiscard]] std::string Title() const;

    TrayClientSetup setup_;
    QtMessageSink sink_;
    QMenu trayMenu_;
    BalloonWindow balloon_;
    // Declared after everything it uses, so it is destroyed (and its threads joined) first.
    sync::ClientCore core_;
    std::unique_ptr<CLoggingDialog> logging_;
    QTimer timer_;
    TrayStatus status_;
    std::optional<TrayState> shownState_;
    bool secondInstance_ = false;
    bool started_ = false;
    bool levelChosen_ = false;
    bool ended_ = false;
};

}  // namespace quillet::shell
