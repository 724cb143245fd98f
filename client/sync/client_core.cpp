#include "client/sync/client_core.h"

#include "client/sync/base_folder.h"
#include "client/sync/client_relay.h"
#include "client/control/control_server.h"
#include "client/sync/client_status_file.h"
#include "client/sync/core_slots.h"
#include "client/sync/deletion_guard.h"
#include "client/sync/missing_root.h"
#include "client/sync/read_configuration.h"
#include "client/sync/status_texts.h"
#include "client/sync/store_password.h"
#include "client/sync/web_address_resolver.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "shared/version.h"

#include <algorithm>

namespace quillet::sync {
namespace {

LogLevel FromProtocolLevel(protocol::LogLevel level) {
    switch (level) {
        case protocol::LogLevel::Error: return LogLevel::Error;
        case protocol::LogLevel::Warning: return LogLevel::Warning;
        default: return LogLevel::Info;
    }
}

}  // namespace

ClientCore::ClientCore(const ClientCoreSetup& setup)
    : setup_(setup),
      environment_{state_,          setup.sink,     setup.protocolTiming, setup.syncTiming, setup.coreTiming,
                   setup.messages,  setup.site,     setup.clock,          this} {
    environment_.watchChanges = setup.mode == CycleMode::Repeating;
}

ClientCore::~ClientCore() {
    if (!shutDown_ && projectsStarted_) ShutdownClient();
    // Threads left behind at shutdown are joined here, before the records they use go.
    threads_.clear();
}

StartResult ClientCore::Start(const std::optional<std::string>& baseFolder) {
    state_.baseFolder = DetermineBaseFolder(baseFolder);
    state_.shared.SetBaseFolder(state_.baseFolder);
    // One client per base folder, "." included: two clients on one Config and Temp folder would
    // overwrite each other's lists and transfer files.
    instanceLock_ = platform::InstanceLock::TryAcquire(InstanceLockPath(state_.baseFolder));
    if (!instanceLock_) return StartResult::SecondInstance;

    state_.syncRunning.store(false);
    state_.shared.temperature.store(0);
    (void)CreateClientFolders(state_.baseFolder);

    WebAddressResolver resolver(setup_.site);
    ClientConfiguration configuration =
        ReadConfiguration(state_.baseFolder, setup_.site, setup_.messages, resolver, setup_.shell);
    state_.settings = std::move(configuration.settings);
    state_.projects = std::move(configuration.projects);
    state_.shared.SetServerAddress(state_.settings.resolvedServerAddress);
    state_.shared.SetSourceAddress(state_.settings.sourceAddress);
    state_.shared.serverPort.store(static_cast<std::uint16_t>(state_.settings.serverListenPort));
    relay_ = std::make_unique<ClientRelay>(setup_.site, state_.shared, state_.settings);
    relay_->Start();
    environment_.webExchange = &relay_->Exchange();

    std::vector<std::string> projectNames;
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects) projectNames.push_back(record->projectName);
    started_ = setup_.clock.Now();
    status_ = std::make_unique<ClientStatusFile>(StatusFilePath(state_.baseFolder), projectNames, started_);
    for (const ProjectHistory& h : status_->Content().projects) {
        if (ProjectRecord* record = FindProject(h.project); record != nullptr && h.paused) record->paused.store(true);
    }
    progress_.assign(state_.projects.size(), CycleProgress(setup_.coreTiming.rateWindowMs));

    CleanTempFolder(state_.baseFolder, TempCleaning::ZipFilesOnly);
    logWriter_ = std::make_unique<LogFileWriter>(state_.baseFolder, setup_.messages, setup_.clock);

    LogNow(LogLevel::Info, setup_.messages[core_slot::kClientStarting] + " - V" + kProgramVersion, Show::Always);
    if (!configuration.refusal.empty()) LogNow(LogLevel::Error, configuration.refusal, Show::Always);
    for (const std::string& warning : configuration.warnings) LogNow(LogLevel::Warning, warning, Show::Always);
    (void)SetLimits({state_.settings.maxUploadKiBps, state_.settings.maxDownloadKiBps});
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (record->paused.load())
            LogNow(LogLevel::Info, Text(setup_.messages, StatusText::PausedProject) + " '" + record->projectName + "'",
                   Show::Always);
    StartControlSocket();

    timer_ = std::make_unique<ClientTimer>(state_.cycle, state_.settings.scanIntervalSeconds, setup_.clock, *this);
    timer_->Start();
    return StartResult::Running;
}

protocol::ConnectRoute* ClientCore::Route() const { return relay_ ? &relay_->Route() : nullptr; }

void ClientCore::OnTick() {
    if (!timer_ || shutDown_) return;
    timer_->Tick();
    ProgressTick();
}

void ClientCore::StartControlSocket() {
    if (!setup_.postControlCall) return;
    control::ControlServerTiming timing;
    timing.requestReadMs = setup_.coreTiming.controlRequestReadMs;
    timing.answerWaitMs = setup_.coreTiming.controlAnswerWaitMs;
    std::string error;
    control_ = control::ControlServer::Start(control::ControlSocketPath(state_.baseFolder), setup_.postControlCall,
                                             timing, error);
    if (!control_)
        LogNow(LogLevel::Warning, Text(setup_.messages, StatusText::ControlUnavailable) + " '" +
                                      control::ControlSocketPath(state_.baseFolder) + "': " + error);
}

void ClientCore::ProgressTick() {
    const auto now = RateMeter::Clock::now();
    const CoreTiming& t = setup_.coreTiming;
    for (std::size_t i = 0; i < state_.projects.size() && i < progress_.size(); ++i) {
        const ProjectRecord& record = *state_.projects[i];
        CycleProgress& p = progress_[i];
        if (!record.cycleRunning.load()) {
            p.running = false;
            continue;
        }
        if (!p.running) {
            p.running = true;
            p.since = now;
            p.lastLine = now;
            p.meter.Clear();
        }
        const TallyView view = record.tally.View();
        p.meter.Sample(now, view.bytesMoved);
        if (view.filesLeft == 0 || now - p.since < std::chrono::milliseconds(t.progressFirstMs) ||
            now - p.lastLine < std::chrono::milliseconds(t.progressEveryMs))
            continue;
        p.lastLine = now;
        const LiveProgress live{view, p.meter.BytesPerSecond()};
        std::string text = setup_.messages[core_slot::kProject] + " '" + record.projectName + "': ";
        if (!view.current.empty()) text += view.current + "; ";
        LogProgress(text + ProgressText(live, setup_.messages));
    }
}

void ClientCore::LogProgress(const std::string& text) {
    if (!logWriter_) return;
    const std::optional<std::string> line = logWriter_->AddLine(LogRecord{text, LogLevel::Info, false}, LogLevel::Info);
    if (!line) return;
    if (setup_.shell.WindowLogLevel(state_.settings.logLevel) >= LogLevel::Info) setup_.shell.ShowLogLine(*line, LogLevel::Info);
    else setup_.shell.ShowProgressLine(*line);
}

StatusView ClientCore::LiveStatus() const {
    StatusView view;
    const StatusFileContent content = status_ ? status_->Content() : StatusFileContent{};
    view.clientStarted = started_;
    for (std::size_t i = 0; i < state_.projects.size(); ++i) {
        const ProjectRecord& record = *state_.projects[i];
        ProjectStatusView p;
        p.history.project = record.projectName;
        for (const ProjectHistory& h : content.projects)
            if (h.project == record.projectName) p.history = h;
        p.paused = record.paused.load();
        if (record.cycleRunning.load()) {
            LiveProgress live{record.tally.View(), std::nullopt};
            if (i < progress_.size() && progress_[i].running) live.bytesPerSecond = progress_[i].meter.BytesPerSecond();
            p.running = live;
        }
        view.projects.push_back(std::move(p));
    }
    return view;
}

bool ClientCore::AnyPaused() const {
    return std::any_of(state_.projects.begin(), state_.projects.end(),
                       [](const std::unique_ptr<ProjectRecord>& r) { return r->paused.load(); });
}

bool ClientCore::AllPaused() const {
    return !state_.projects.empty() && std::all_of(state_.projects.begin(), state_.projects.end(),
                                                   [](const std::unique_ptr<ProjectRecord>& r) { return r->paused.load(); });
}

void ClientCore::SetPaused(ProjectRecord& project, bool paused) {
    if (project.paused.exchange(paused) == paused) return;
    if (status_) (void)status_->SetPaused(project.projectName, paused);
    LogNow(LogLevel::Info,
           Text(setup_.messages, paused ? StatusText::PausedProject : StatusText::ResumedProject) + " '" +
               project.projectName + "'",
           Show::Always);
    if (!paused) {
        if (ProjectThreads* threads = ThreadsOf(&project); threads != nullptr && project.active.load()) threads->Trigger();
    }
}

void ClientCore::Pause(ProjectRecord* project) {
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (project == nullptr || record.get() == project) SetPaused(*record, true);
    setup_.shell.PauseChanged();
}

void ClientCore::Resume(ProjectRecord* project) {
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (project == nullptr || record.get() == project) SetPaused(*record, false);
    setup_.shell.PauseChanged();
}

void ClientCore::HandleControlCall(control::ControlCall& call) {
    if (shutDown_) {
        call.Abandon();
        return;
    }
    call.Answer(Answer(call.Request()));
}

control::ControlReply ClientCore::Answer(const control::ControlRequest& request) {
    using control::ControlCommand;
    using control::ControlResult;
    const MessageTable& m = setup_.messages;
    if (request.command == ControlCommand::Status) {
        const StatusView view = LiveStatus();
        return {AllWell(view) ? ControlResult::Done : ControlResult::NotAll, FormatStatus(view, m)};
    }
    if (request.command == ControlCommand::SyncNow) {
        std::string leftOut;
        for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
            if (record->paused.load()) leftOut += (leftOut.empty() ? "" : ", ") + ("'" + record->projectName + "'");
        TriggerAllProjects();
        std::string text = Text(m, StatusText::SyncStarted);
        if (!leftOut.empty()) text += "; " + Text(m, StatusText::AlreadyPaused) + ": " + leftOut;
        return {ControlResult::Done, text + "\n"};
    }
    ProjectRecord* project = nullptr;
    if (!request.project.empty()) {
        project = FindProject(request.project);
        if (project == nullptr)
            return {ControlResult::UnknownProject, Text(m, StatusText::UnknownProject) + ": '" + request.project + "'\n"};
    }
    const std::string named = project != nullptr ? " '" + project->projectName + "'" : std::string();
    switch (request.command) {
        case ControlCommand::Pause:
            Pause(project);
            return {ControlResult::Done,
                    (project ? Text(m, StatusText::PausedProject) + named : Text(m, StatusText::PausedAll)) + "\n"};
        case ControlCommand::Resume:
            Resume(project);
            return {ControlResult::Done,
                    (project ? Text(m, StatusText::ResumedProject) + named : Text(m, StatusText::ResumedAll)) + "\n"};
        case ControlCommand::ConfirmDeletions:
        case ControlCommand::ConfirmEmpty: {
            if (project == nullptr) return {ControlResult::BadRequest, "no project named\n"};
            ConfirmDeletions(*project, request.command == ControlCommand::ConfirmEmpty ? guard::kEmptyRoot
                                                                                      : guard::kLargeDeletion);
            if (ProjectThreads* threads = ThreadsOf(project); threads != nullptr && project->active.load())
                threads->Trigger();
            return {ControlResult::Done, Text(m, StatusText::Confirmed) + named + "\n"};
        }
        default: break;
    }
    return {ControlResult::BadRequest, "unknown request\n"};
}

void ClientCore::FirstTick() {
    setup_.shell.ShowBalloon(setup_.messages[core_slot::kClientStarting], kBriefBalloonSeconds,
                             BalloonIcon::Information);
    setup_.shell.BeforeProjectsStart();
    StartProjects();
}

void ClientCore::TriggerAll() {
    if (setup_.mode == CycleMode::FirstCycleOnly) return;
    TriggerAllProjects();
}

void ClientCore::DayChanged() { setup_.shell.DayChanged(); }

void ClientCore::StartProjects() {
    if (projectsStarted_) return;
    projectsStarted_ = true;
    const MessageTable& m = setup_.messages;
    if (state_.projects.empty()) {
        LogNow(LogLevel::Error, m[core_slot::kNoValidProjects]);
        setup_.shell.ShowBalloon(m[core_slot::kNoValidProjects], kBalloonSeconds, BalloonIcon::Error);
        return;
    }
    state_.slots.ResetIdle();
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects) {
        auto connection = std::make_unique<protocol::ServerConnection>(
            protocol::ProtocolContext{state_.shared, setup_.protocolTiming, setup_.messages, setup_.site}, &setup_.sink);
        connection->identity.projectRoot = record->rootFolder;
        connection->session.globalKey = state_.settings.installationKey;
        connection->session.announceFeatures = state_.settings.peerFeatures ? protocol::feature::kAllKnown : 0;
        connection->route = Route();
        if (!connection->ReplaceSocket()) {
            LogNow(LogLevel::Error, m[core_slot::kSocketInitFailed]);
            setup_.shell.ShowBalloon(m[core_slot::kSocketInitFailed], kBalloonSeconds, BalloonIcon::Error);
        }
        // The server counts PCs by the name of the login: the identifier keeps two PCs apart
        // that share a host name.
        record->clientName = state_.settings.LoginName();
        threads_.push_back(std::make_unique<ProjectThreads>(environment_, record.get(), std::move(connection)));
        record->active.store(true);
        threads_.back()->Start();
    }
    TriggerAllProjects();
}

ProjectRecord* ClientCore::FindProject(const std::string& projectName) const {
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (record->projectName == projectName) return record.get();
    return nullptr;
}

bool ClientCore::AnyDeletionsHeld() const {
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (record->heldDeletions.load() != 0) return true;
    return false;
}

void ClientCore::ConfirmHeldDeletions() {
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects) sync::ConfirmHeldDeletions(*record);
    TriggerAllProjects();
}

void ClientCore::TriggerAllProjects() {
    for (const std::unique_ptr<ProjectThreads>& t : threads_) {
        if (t->Project() != nullptr && t->Project()->active.load()) t->Trigger();
    }
}

void ClientCore::ShutdownClient() {
    if (shutDown_) return;
    shutDown_ = true;
    // Nobody answers from here on: a request that waits is let go at once.
    control_.reset();
    state_.shared.shutdown.Set();
    for (const std::unique_ptr<ProjectThreads>& t : threads_) t->Stop();
    // A parallel transfer ends within a poll of the shutdown flag; the Temp folder is cleaned
    // only after it, and nothing is left to wait for when no slot is busy.
    (void)state_.slots.WaitForChange([this] { return !state_.slots.AnyBusy(); }, setup_.coreTiming.shutdownPauseMs);
    if (logWriter_) (void)logWriter_->WriteShutdownLine();
    if (!state_.baseFolder.empty()) CleanTempFolder(state_.baseFolder, TempCleaning::ZipFilesOnly);
    instanceLock_.reset();
}

void ClientCore::LogNow(LogLevel level, const std::string& text, Show show) {
    if (!logWriter_) return;
    const LogRecord record{text, level, show == Show::Always};
    if (auto line = logWriter_->AddLine(record, setup_.shell.WindowLogLevel(state_.settings.logLevel))) setup_.shell.ShowLogLine(*line, level);
}

void ClientCore::HandleLogLine(const protocol::LogRecord& record) {
    if (state_.shared.shutdown.IsSet()) return;
    LogNow(FromProtocolLevel(record.level), record.text);
}

void ClientCore::HandleUserLogLine(const protocol::LogRecord& record) {
    if (state_.shared.shutdown.IsSet() || !logWriter_) return;
    (void)logWriter_->AddUserLine(LogRecord{record.text, LogLevel::Info, false});
}

ProjectThreads* ClientCore::ThreadsOf(const ProjectRecord* project) const {
    for (const std::unique_ptr<ProjectThreads>& t : threads_) {
        if (project != nullptr && t->Project() == project) return t.get();
    }
    return nullptr;
}

void ClientCore::HandleRecreateSocket(ProjectRecord* project) {
    if (state_.shared.shutdown.IsSet()) return;
    ProjectThreads* threads = ThreadsOf(project);
    if (threads == nullptr || threads->Connection() == nullptr) return;
    if (threads->Connection()->ReplaceSocket()) {
        project->active.store(true);
        project->socketHandOver.store(true);
        threads->SocketReplaced();
        return;
    }
    const std::string& text = setup_.messages[core_slot::kSocketReinitFailed];
    LogNow(LogLevel::Error, text);
    setup_.shell.ShowBalloon(text, kBalloonSeconds, BalloonIcon::Error);
}

void ClientCore::HandleStorePassword(ProjectRecord* project) {
    // Only a record of this client's own list is written back.
    const auto owned = std::find_if(state_.projects.begin(), state_.projects.end(),
                                    [project](const std::unique_ptr<ProjectRecord>& r) { return r.get() == project; });
    if (project == nullptr || owned == state_.projects.end()) return;
    (void)StorePassword(state_.baseFolder, *project, setup_.site);
}

void ClientCore::HandleBalloon(const std::string& text, BalloonIcon icon) {
    setup_.shell.ShowBalloon(text, kBalloonSeconds, icon);
}

void ClientCore::HandlePasswordChanged() {
    setup_.shell.ShowBalloon(setup_.messages[core_slot::kUserPasswordChanged], kBalloonSeconds,
                             BalloonIcon::Information);
}

void ClientCore::HandleRebuildSlot(int slot) {
    RebuildTransferSlot(state_.slots, slot,
                        SlotConnectionSettings{protocol::ProtocolContext{state_.shared, setup_.protocolTiming,
                                                                         setup_.messages, setup_.site},
                                               &setup_.sink, state_.settings.installationKey,
                                               Route()});
}

void ClientCore::HandleTransferProgress(const protocol::TransferProgress& progress) {
    if (state_.shared.shutdown.IsSet()) return;
    setup_.shell.ShowTransferProgress(progress);
}

void ClientCore::HandleMissingRoot(ProjectRecord* project) {
    if (state_.shared.shutdown.IsSet()) return;
    ProjectThreads* threads = ThreadsOf(project);
    if (threads == nullptr) return;
    const RootOffer answer = setup_.shell.OfferToCreateRoot(project->projectName, project->rootFolder);
    // The question may have stood while the client was told to end.
    if (state_.shared.shutdown.IsSet()) return;
    switch (answer) {
        case RootOffer::CannotAsk:
            LogNow(LogLevel::Warning, CreateRootHint(setup_.messages, project->projectName, project->rootFolder));
            return;
        case RootOffer::Leave: return;
        case RootOffer::Create: break;
    }
    if (!platform::MakeFolderPath(project->rootFolder)) {
        LogNow(LogLevel::Error,
               protocol::FormatText("%s: %s '%s': '%s' (%s)",
                                    {setup_.messages[core_slot::kCannotOpenRootFolder], setup_.messages[core_slot::kProject],
                                     project->projectName, project->rootFolder,
                                     setup_.messages[added_slot::kCannotCreateRoot]}));
        return;
    }
    threads->Trigger();
}

void ClientCore::CycleEnded(ProjectRecord& project, const CycleReport& report) {
    // A cycle the user paused has not failed: it is neither retried sooner nor an error.
    const CycleOutcome outcome = report.Outcome();
    if (outcome == CycleOutcome::Failed) anyCycleFailed_.store(true);
    if (outcome == CycleOutcome::Succeeded) state_.cycle.CycleSucceeded();
    if (outcome == CycleOutcome::Failed)
        state_.cycle.CycleFailed(setup_.coreTiming.failedRetryFirstSeconds, state_.settings.scanIntervalSeconds);
    if (status_) (void)status_->Record(report);
    {
        platform::MutexLock lock(cycledMutex_);
        if (std::find(cycled_.begin(), cycled_.end(), &project) == cycled_.end()) cycled_.push_back(&project);
    }
    if (setup_.cycleEnded) setup_.cycleEnded();
}

std::size_t ClientCore::ProjectsCycled() const {
    platform::MutexLock lock(cycledMutex_);
    // A paused project runs no cycle: a one-cycle run does not wait for it.
    std::size_t count = cycled_.size();
    for (const std::unique_ptr<ProjectRecord>& record : state_.projects)
        if (record->paused.load() && std::find(cycled_.begin(), cycled_.end(), record.get()) == cycled_.end()) ++count;
    return count;
}

}  // namespace quillet::sync
