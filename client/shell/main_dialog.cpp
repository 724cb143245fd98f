#include "client/shell/main_dialog.h"

#include "client/shell/balloon_position.h"
#include "shared/root_folder_icon.h"
#include "client/maintenance/settings_backup.h"
#include "client/shell/shell_events.h"
#include "client/shell/shell_slots.h"
#include "client/shell/shell_templates.h"
#include "client/shell/shell_texts.h"
#include "client/shell/tray_icons.h"
#include "client/shell/change_password.h"
#include "client/shell/restore_dialog.h"
#include "client/sync/core_slots.h"
#include "client/sync/history_browser.h"
#include "client/sync/history_texts.h"
#include "protocol/peer_features.h"
#include "protocol/ping.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "ui/dialog_title.h"
#include "ui/icon_resources.h"
#include "ui/prompter.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace quillet::shell {
namespace {


bool IsClientMessage(int type) {
    return type >= sync::kWmLogLine && type <= sync::kWmControlCall;
}

}  // namespace

CMainDialog::CMainDialog(const TrayClientSetup& setup)
    : CTrayDialog(MainDialogTemplate(), setup.messages, setup.trayAvailable),
      setup_(setup),
      sink_(*this),
      core_(sync::ClientCoreSetup{setup.site, setup.messages, setup.protocolTiming, setup.syncTiming,
                                  setup.coreTiming, setup.clock, sink_, *this, sync::CycleMode::Repeating, {},
                                  [this](std::shared_ptr<control::ControlCall> call) {
                                      sink_.PostControlCall(std::move(call));
                                  }}) {
    timer_.setInterval(setup.coreTiming.tickMs);
    connect(&timer_, &QTimer::timeout, this, &CMainDialog::OnTimer);
}

CMainDialog::~CMainDialog() {
    timer_.stop();
    balloon_.CloseBalloon();
}

std::string CMainDialog::Title() const { return ui::MainDialogTitle(setup_.messages, slot::kClient); }

void CMainDialog::Initialise() {
    const MessageTable& m = setup_.messages;
    // The logging window exists before the core starts: the start line is its first line.
    logging_ = std::make_unique<CLoggingDialog>(m, LogLevel::Warning, this);
    if (core_.Start(setup_.baseFolder) == sync::StartResult::SecondInstance) {
        secondInstance_ = true;
        timer_.start();
        return;
    }
    SetWindowText(Title());
    SetIcon(kIconClient);
    SetTrayIcon(TrayStateIcon(TrayState::Idle));
    SetTrayTooltip(Title());
    BuildMenu();
    SetTrayMode(true);
    QMetaObject::invokeMethod(this, [this] { SysCommandMinimise(); }, Qt::QueuedConnection);

    const sync::ClientState& state = core_.State();
    if (state.settings.setClientFolderIcon) {
        std::vector<std::string> roots;
        for (const std::unique_ptr<ProjectRecord>& project : state.projects) roots.push_back(project->rootFolder);
        const QByteArray icon = ui::FolderIconSvg();
        SetRootFolderIcon(roots, std::string(icon.constData(), static_cast<std::size_t>(icon.size())));
    }
    logging_->SetLevel(state.settings.logLevel);
    levelChosen_ = true;
    if (!TrayAvailable()) logging_->OfferMenu(&trayMenu_);
    logging_->OfferRestore([this] { RestoreFiles(); });
    timer_.start();
}

void CMainDialog::BuildMenu() {
    const MessageTable& m = setup_.messages;
    struct Item {
        int command;
        std::string text;
        void (CMainDialog::*handler)();
    };
    const Item items[] = {
        {kCmdSynchroniseNow, TextOf(m, ShellText::SynchroniseNow), &CMainDialog::SynchroniseNow},
        {kCmdPauseResume, TextOf(m, ShellText::PauseSynchronisation), &CMainDialog::PauseOrResume},
        {kCmdConfirmDeletions, TextOf(m, ShellText::ConfirmDeletions), &CMainDialog::ConfirmDeletions},
        {kCmdShowLogging, m[slot::kShowLogging], &CMainDialog::ShowLogging},
        {kCmdPingServer, m[slot::kPing] + " " + m[slot::kServer], &CMainDialog::PingServer},
        {kCmdChangePassword, m[slot::kChangePassword], &CMainDialog::ChangePassword},
        {kCmdRestoreFiles, sync::Text(m, sync::HistoryText::RestoreFiles), &CMainDialog::RestoreFiles},
        {kCmdShutdown, m[slot::kShutdownClient], &CMainDialog::ShutdownClient},
    };
    for (const Item& item : items) {
        QAction* action = trayMenu_.addAction(ui::ToQString(item.text));
        action->setData(item.command);
        OnCommand(item.command, [this, handler = item.handler] { (this->*handler)(); });
        const int command = item.command;
        // Queued, so that the menu has closed before a command opens a window or a box.
        connect(action, &QAction::triggered, this, [this, command] {
            QMetaObject::invokeMethod(this, [this, command] { SendCommand(command); }, Qt::QueuedConnection);
        });
        if (item.command == kCmdConfirmDeletions) {
            action->setVisible(false);
            trayMenu_.addSeparator();
        }
    }
    connect(&trayMenu_, &QMenu::aboutToShow, &balloon_, &BalloonWindow::CloseBalloon);
    // The menu resource's first item, "Show logging", is the default.
    SetTrayMenu(&trayMenu_, MenuAction(kCmdShowLogging));
}

QAction* CMainDialog::MenuAction(int command) const {
    for (QAction* action : trayMenu_.actions())
        if (action->data().toInt() == command && !action->isSeparator()) return action;
    return nullptr;
}

void CMainDialog::OnTimer() {
    if (secondInstance_) {
        End();
        return;
    }
    core_.OnTick();
    status_.OnSyncRunning(core_.State().syncRunning.load());
    if (QAction* confirm = MenuAction(kCmdConfirmDeletions)) confirm->setVisible(core_.AnyDeletionsHeld());
    PauseChanged();
}

void CMainDialog::PauseChanged() {
    const bool allPaused = core_.AllPaused();
    status_.OnPaused(allPaused);
    if (QAction* pause = MenuAction(kCmdPauseResume))
        pause->setText(ui::ToQString(TextOf(setup_.messages, allPaused ? ShellText::Resume : ShellText::PauseSynchronisation)));
    RefreshTrayState();
}

void CMainDialog::PauseOrResume() {
    if (core_.AllPaused()) core_.Resume(nullptr);
    else core_.Pause(nullptr);
}

void CMainDialog::RefreshTrayState() {
    if (secondInstance_ || ended_) return;
    SetTrayTooltip(status_.Tooltip(Title(), setup_.messages));
    if (shownState_ != status_.State()) {
        shownState_ = status_.State();
        SetTrayIcon(TrayStateIcon(*shownState_));
    }
}

void CMainDialog::SynchroniseNow() { core_.TriggerAllProjects(); }

void CMainDialog::ConfirmDeletions() { core_.ConfirmHeldDeletions(); }

void CMainDialog::ShowLogging() {
    if (logging_) QCoreApplication::postEvent(logging_.get(), new QEvent(EventType(kWmShowLogging)));
}

void CMainDialog::PingServer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The sync sessions' route: through the relay when it is on, and the address refresh before
    // the second try.
    const protocol::PingResult result = protocol::PingServer(
        protocol::ProtocolContext{core_.State().shared, setup_.protocolTiming, setup_.messages, setup_.site}, &sink_,
        core_.Route());
    QApplication::restoreOverrideCursor();
    (void)setup_.prompter.ShowMessage({Title(), result.boxText, ui::MessageButtons::Ok,
                                       result.ok ? ui::MessageIcon::Information : ui::MessageIcon::Error});
}

void CMainDialog::ChangePassword() {
    CChangePassword dialog(setup_.messages, setup_.prompter, core_.State().projects);
    if (dialog.exec() != QDialog::Accepted) return;
    RecordPasswordChange(dialog.ChosenProject(), dialog.OldPassword(), dialog.NewPassword());
}

void CMainDialog::RestoreFiles() {
    sync::ClientState& state = core_.State();
    sync::ProjectHistoryBrowser browser(
        sync::HistoryServer{{state.shared, setup_.protocolTiming, setup_.messages, setup_.site}, core_.Route(),
                            state.settings.installationKey,
                            state.settings.peerFeatures ? protocol::feature::kAllKnown : 0u},
        state.baseFolder, state.projects, setup_.clock);
    CRestoreDialog dialog(setup_.messages, setup_.prompter, browser);
    (void)dialog.exec();
}

void CMainDialog::RecordPasswordChange(ProjectRecord* project, const std::string& oldPassword,
                                       const std::string& newPassword) {
    // Without projects there is nothing to change.
    if (project == nullptr) return;
    project->SetPasswordChange(oldPassword, newPassword);
    const std::string& text = setup_.messages[slot::kPasswordWillBeUpdated];
    core_.LogNow(LogLevel::Warning, text);
    ShowBalloon(text, kBalloonSeconds, BalloonIcon::Information);
}

void CMainDialog::ShutdownClient() {
    if (ended_) return;
    const ui::MessageAnswer answer = setup_.prompter.ShowMessage(
        {Title(), setup_.messages[slot::kShutdownQuestion], ui::MessageButtons::YesNo, ui::MessageIcon::Question});
    if (answer != ui::MessageAnswer::Yes) return;
    ShutdownWithoutQuestion();
}

void CMainDialog::ShutdownWithoutQuestion() {
    if (ended_) return;
    timer_.stop();
    balloon_.CloseBalloon();
    core_.ShutdownClient();
    // The threads have stopped; what they posted on the way out (a changed password to store,
    // above all) is handled before the window goes.
    QCoreApplication::sendPostedEvents(this, 0);
    logging_.reset();
    End();
}

void CMainDialog::End() {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    QDialog::done(0);
}

void CMainDialog::ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) {
    if (!core_.State().settings.showBalloonMessages) return;
    const MessageTable& m = setup_.messages;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen != nullptr ? screen->geometry() : QRect();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    balloon_.ShowBalloon(m[slot::kProductName] + " " + m[slot::kClient], text, icon, seconds,
                         BalloonPoint(whole, available, frameGeometry()));
}

void CMainDialog::ShowLogLine(const std::string& line, LogLevel level) {
    if (logging_) logging_->AddLine(line, level);
    if (level == LogLevel::Error) {
        status_.OnLogLine(level, line);
        RefreshTrayState();
    }
}

void CMainDialog::DayChanged() { (void)maintenance::BackupSettings(core_.State().baseFolder, setup_.clock.Now()); }

void CMainDialog::BeforeProjectsStart() {
    const std::optional<std::string> notice = maintenance::CheckForUpdate(setup_.fetchWebBody, setup_.messages);
    if (!notice) return;
    core_.LogNow(LogLevel::Warning, *notice, sync::ClientCore::Show::Always);
    ShowBalloon(*notice, kBriefBalloonSeconds, BalloonIcon::Error);
}

LogLevel CMainDialog::WindowLogLevel(LogLevel configured) const {
    return levelChosen_ && logging_ ? logging_->Level() : configured;
}

void CMainDialog::ShowTransferProgress(const protocol::TransferProgress& progress) {
    status_.OnTransferProgress(progress);
    RefreshTrayState();
}

sync::RootOffer CMainDialog::OfferToCreateRoot(const std::string& projectName, const std::string& rootFolder) {
    const MessageTable& m = setup_.messages;
    const std::string text = m[sync::core_slot::kProject] + " '" + projectName + "': '" + rootFolder + "'\n\n" +
                             m[added_slot::kCreateRootQuestion];
    const ui::MessageAnswer answer =
        setup_.prompter.ShowMessage({Title(), text, ui::MessageButtons::YesNo, ui::MessageIcon::Question});
    return answer == ui::MessageAnswer::Yes ? sync::RootOffer::Create : sync::RootOffer::Leave;
}

bool CMainDialog::event(QEvent* event) {
    const int type = static_cast<int>(event->type());
    if (IsClientMessage(type)) {
        const sync::ClientMessage& message = static_cast<ClientMessageEvent*>(event)->Message();
        if (type == sync::kWmLogLine) {
            const auto level = static_cast<LogLevel>(static_cast<int>(message.record.level));
            // The closing line of a failed cycle: "Scan failed, Project 'NAME'".
            const std::string failedCycle = setup_.messages[sync::core_slot::kScanFailed] + ", ";
            if (level == LogLevel::Warning && message.record.text.rfind(failedCycle, 0) == 0) status_.OnCycleFailed();
            else status_.OnLogLine(level, message.record.text);
            RefreshTrayState();
        }
        if (!ended_) (void)sync::DispatchMessage(core_, message);
        return true;
    }
    if (type == kWmClientStarted) {
        started_ = true;
        // Without a tray the logging window is the client's face from the start.
        if (!TrayAvailable() && logging_) logging_->ShowWindow();
        return true;
    }
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::FocusOut: balloon_.CloseBalloon(); break;
        default: break;
    }
    return CTrayDialog::event(event);
}

void CMainDialog::showEvent(QShowEvent* event) {
    CTrayDialog::showEvent(event);
    QMetaObject::invokeMethod(this, [this] { SysCommandMinimise(); }, Qt::QueuedConnection);
    if (started_) ShowLogging();
}

}  // namespace quillet::shell
