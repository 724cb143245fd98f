#include "client/sync/project_threads.h"

#include "client/sync/base_folder.h"
#include "client/sync/core_slots.h"
#include "client/sync/project_record.h"
#include "client/sync/refusal_cause.h"
#include "client/sync/sync_running_gate.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_session.h"
#include "client/sync/temperature_stages.h"
#include "platform/process.h"
#include "platform/thread_priority.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "shared/message_table.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

namespace quillet::sync {
namespace {

using protocol::FormatText;
using protocol::LogLevel;

LogLevel ToProtocolLevel(quillet::LogLevel level) {
    switch (level) {
        case quillet::LogLevel::Error: return LogLevel::Error;
        case quillet::LogLevel::Warning: return LogLevel::Warning;
        default: return LogLevel::Information;
    }
}

}  // namespace

ProjectThreads::ProjectThreads(const ProjectEnvironment& environment, ProjectRecord* project,
                               std::unique_ptr<protocol::ServerConnection> connection)
    : env_(environment), project_(project), cycleLog_(environment.sink), connection_(std::move(connection)) {
    if (connection_) connection_->notices = &cycleLog_;
}

ProjectThreads::~ProjectThreads() {
    changes_.reset();
    stop_.store(true);
    wake_.Set();
    syncStop_.Set();
    watcherStop_.Set();
    // Each thread gets the stop limit once more. One that is still running then is stuck (in a
    // system call that never returns): it uses this object, so it can neither be joined nor left
    // behind, and the process ends rather than hang.
    const int limit = env_.coreTiming.threadStopWaitMs;
    for (auto [thread, done] : {std::pair{&syncThread_, &syncDone_}, std::pair{&watcherThread_, &watcherDone_}}) {
        if (!thread->joinable()) continue;
        if (!done->WaitFor(limit)) {
            std::fprintf(stderr, "a project thread did not end within %d ms; ending the process\n", limit);
            platform::EndProcessNow(3);
        }
        thread->join();
    }
}

void ProjectThreads::Log(LogLevel level, std::string text) {
    cycleLog_.PostLogLine(protocol::LogRecord{std::move(text), level});
}

bool ProjectThreads::MustEnd() const { return stop_.load() || env_.state.shared.shutdown.IsSet(); }

bool ProjectThreads::WaitStop(int ms) {
    if (MustEnd()) return true;
    (void)syncStop_.WaitFor(ms);
    return MustEnd();
}

void ProjectThreads::Start() {
    CleanTempFolder(env_.state.baseFolder, TempCleaning::AllFiles);
    const MessageTable& m = env_.messages;
    if (project_ == nullptr) {
        Log(LogLevel::Error, m[core_slot::kProjectDataMissing]);
        return;
    }
    Log(LogLevel::Information,
        FormatText("%s %s '%s'; %s: %s", {m[core_slot::kStarting], m[core_slot::kProject], project_->projectName,
                                          m[core_slot::kProjectRootFolder], project_->rootFolder}));
    watcherThread_ = std::thread([this] { WatcherMain(); });
    // The watcher's start line comes before the sync thread's; the sync thread starts as soon as
    // it is written (the limit only guards against a watcher that never gets to run).
    (void)watcherStarted_.WaitFor(env_.coreTiming.watcherStartPauseMs);
    syncThread_ = std::thread([this] { SyncThreadMain(); });
    if (!env_.watchChanges) return;
    if (connection_) {
        push_ = std::make_unique<ServerPush>(*connection_, *project_, [this] {
            if (project_->active.load()) Trigger();
        });
        if (!push_->Start()) push_.reset();
    }
    ChangeTriggerSetup watch;
    watch.root = project_->rootFolder;
    watch.settleMs = env_.coreTiming.changeSettleMs;
    watch.retryMs = env_.coreTiming.changeRetryMs;
    watch.trigger = [this] {
        if (project_->active.load()) TriggerByChange();
    };
    watch.dotNamesRecorded = [this] { return dotNamesRecorded_.load(); };
    watch.ignoredEverywhere = [this](std::string_view name) {
        std::shared_ptr<const scan::IgnoreRules> rules;
        {
            const platform::MutexLock lock(ignoreMutex_);
            rules = watchedIgnore_;
        }
        return rules && rules->IgnoresNameEverywhere(name);
    };
    watch.reportLimit = [this] {
        Log(LogLevel::Warning, FormatText("%s '%s': %s", {env_.messages[core_slot::kProject], project_->projectName,
                                                          Text(env_.messages, EngineText::WatchLimit)}));
    };
    changes_ = std::make_unique<ChangeTrigger>(std::move(watch));
    changes_->Start();
}

void ProjectThreads::Trigger() {
    fullTrigger_.store(true);
    TriggerByChange();
}

void ProjectThreads::TriggerByChange() {
    triggerPending_.store(true);
    wake_.Set();
}

void ProjectThreads::Stop() {
    if (push_) push_->Stop();
    if (changes_) changes_->Stop();
    stop_.store(true);
    watcherStop_.Set();
    syncStop_.Set();
    socketReplaced_.Set();
    wake_.Set();
    if (project_ != nullptr) project_->active.store(false);
    const int limit = env_.coreTiming.threadStopWaitMs;
    if (watcherThread_.joinable() && watcherDone_.WaitFor(limit)) watcherThread_.join();
    const bool syncEnded = !syncThread_.joinable() || syncDone_.WaitFor(limit);
    if (syncEnded && syncThread_.joinable()) syncThread_.join();
    CleanTempFolder(env_.state.baseFolder, TempCleaning::AllFiles);
    // A sync thread left behind may still use its connection; it goes with this object then.
    if (syncEnded) connection_.reset();
}

void ProjectThreads::WatcherMain() {
    const MessageTable& m = env_.messages;
    if (platform::LowerThreadPriority()) Log(LogLevel::Information, m[core_slot::kTemperatureWatchStarting]);
    else Log(LogLevel::Warning, m[core_slot::kTemperatureWatchStartingNoPriority]);
    watcherStarted_.Set();
    TemperatureStages stages;
    for (;;) {
        if (watcherStop_.WaitFor(env_.coreTiming.temperaturePollMs) || MustEnd()) break;
        const int degrees = env_.state.shared.temperature.load();
        for (quillet::LogLevel level : stages.Read(degrees))
            Log(ToProtocolLevel(level), m.Format(core_slot::kServerTemperature, degrees));
    }
    watcherDone_.Set();
}

void ProjectThreads::SyncThreadMain() {
    const MessageTable& m = env_.messages;
    if (platform::LowerThreadPriority())
        Log(LogLevel::Information, FormatText("%s '%s'", {m[core_slot::kProjectThreadStarting], project_->projectName}));
    else
        Log(LogLevel::Warning,
            FormatText("%s '%s'", {m[core_slot::kProjectThreadStartingNoPriority], project_->projectName}));
    const SyncListPaths paths = ListPathsOf(env_.state.baseFolder, *project_);
    SyncContext context{*project_,          *connection_,          cycleLog_,         env_.protocolTiming,
                        env_.syncTiming,    env_.state.shared.shutdown, env_.state.slots, paths,
                        env_.state.settings, env_.site,            env_.messages,     env_.clock,
                        env_.webExchange,   SyncCounters{}};
    for (;;) {
        (void)wake_.WaitFor(env_.coreTiming.syncPollMs);
        if (stop_.load() || env_.state.shared.shutdown.IsSet()) break;
        if (!triggerPending_.exchange(false)) continue;
        // A paused project starts nothing; resuming it starts a cycle.
        if (project_->paused.load()) {
            fullTrigger_.store(false);
            continue;
        }
        // The files a session downloads, moves or deletes wake the watch of the root: a scan that
        // finds the tree just as that session left it needs no session of its own.
        if (!fullTrigger_.exchange(false) && !context.inStepLocalHash.empty()) {
            scanState_.ignoreRead = false;  // a cycle reads the ignore file anew
            prescanned_ = ScanProject(context, scanState_, &stop_);
            if (prescanned_->Written() && prescanned_->totalHash == context.inStepLocalHash &&
                context.foldersToCompare.Empty()) {
                prescanned_.reset();
                continue;
            }
        }
        project_->filesSent.store(0);
        project_->filesReceived.store(0);
        project_->filesDeleted.store(0);
        project_->conflictsKept.store(0);
        project_->tally.Reset();
        project_->cycleRunning.store(true);
        (void)cycleLog_.TakeCause(CycleLogSink::Outcome::Succeeded);  // forgets the lines before the cycle
        const bool succeeded = RunCycleWithRepeats(context);
        project_->cycleRunning.store(false);
        project_->tally.Reset();
        // The next interval counts from the end of this cycle.
        env_.state.cycle.Restart();
        CycleReport report;
        report.project = project_->projectName;
        report.ended = env_.clock.Now();
        report.succeeded = succeeded;
        report.paused = !succeeded && project_->paused.load();
        report.sent = project_->filesSent.load();
        report.received = project_->filesReceived.load();
        report.deleted = project_->filesDeleted.load();
        report.conflicts = project_->conflictsKept.load();
        report.error = cycleLog_.TakeCause(report.Outcome() == CycleOutcome::Failed ? CycleLogSink::Outcome::Failed
                                                                                    : CycleLogSink::Outcome::Succeeded);
        if (env_.observer != nullptr) env_.observer->CycleEnded(*project_, report);
    }
    syncDone_.Set();
}

bool ProjectThreads::RunCycleWithRepeats(SyncContext& context) {
    std::optional<WaitingForTurn> notWaiting;
    bool succeeded = RunCycle(context, notWaiting);
    while (project_->moreToDo.load() && !MustEnd() && !project_->paused.load()) {
        // The pause exists to give another project its turn; with none waiting, the rest of
        // this project's work follows at once.
        bool ended = false;
        const bool yield = env_.state.syncWaiting.load() > 0;
        // A project that yielded waits for its turn from now on, through its pause and its scan,
        // so that the one that goes first yields back to it when it too has more to do.
        std::optional<WaitingForTurn> waitingForTurn;
        if (yield) waitingForTurn.emplace(env_.state.syncWaiting);
        for (int step = 0; yield && step < env_.coreTiming.moreToDoPauseSteps && !ended; ++step)
            ended = WaitStop(env_.coreTiming.moreToDoStepMs);
        if (ended) break;
        succeeded = RunCycle(context, waitingForTurn) && succeeded;
    }
    return succeeded;
}

bool ProjectThreads::RunCycle(SyncContext& context, std::optional<WaitingForTurn>& waitingForTurn) {
    const MessageTable& m = env_.messages;
    Log(LogLevel::Information, FormatText("%s '%s'", {m[core_slot::kStartScanning], project_->projectName}));
    if (!prescanned_) scanState_.ignoreRead = false;  // a cycle reads the ignore file anew
    const scan::ScanOutcome scan = prescanned_ ? std::move(*prescanned_) : ScanProject(context, scanState_, &stop_);
    prescanned_.reset();
    bool succeeded = false;
    if (scan.Written()) {
        if (TakeSyncRunning(env_.state.syncRunning, env_.state.syncWaiting, env_.coreTiming, [this](int ms) { return WaitStop(ms) || project_->paused.load(); })) {
            SyncRunningHold hold(env_.state.syncRunning);
            waitingForTurn.reset();  // its turn has come; a holder never counts itself as waiting
            SessionEnvironment session{env_.state, env_.coreTiming, scanState_, &stop_, scan.totalHash};
            // The refusals of an earlier session must not be taken for this one's.
            connection_->reports.SetBackupRefused(false);
            connection_->reports.SetLoginRefusal(protocol::LoginRefusal::None);
            connection_->reports.SetRelayFailure({});
            succeeded = RunSyncSession(context, session);
            // A refusal the server explains, or the relay's failure, is the cause, whatever was
            // warned about before it.
            if (!succeeded) {
                const std::string refusal = RefusalCause(*connection_, m, project_->projectName);
                if (!refusal.empty()) cycleLog_.SetCause(refusal);
            }
        }
        WaitForSocketHandOver();
        ReportExternalAddress();
    }
    dotNamesRecorded_.store(scanState_.rule == scan::ScanRule::EmptyAndDotFiles);
    {
        const platform::MutexLock lock(ignoreMutex_);
        watchedIgnore_ = scanState_.ignore.rules;
    }
    // A failed cycle is a warning: the user (and the tray's error state) should learn of it. It
    // goes past the cycle's own record of causes, which the line before it names.
    // A cycle the user paused has not failed; the pause itself was answered.
    if (!env_.state.shared.shutdown.IsSet() && (succeeded || !project_->paused.load()))
        env_.sink.PostLogLine(protocol::LogRecord{
            FormatText("%s, %s '%s'", {m[succeeded ? core_slot::kScanSuccessful : core_slot::kScanFailed],
                                       m[core_slot::kProject], project_->projectName}),
            succeeded ? LogLevel::Information : LogLevel::Warning});
    return succeeded;
}

// A closed session socket is replaced on the user-interface thread (42772); the next session
// must not start on it before the new one is in place.
void ProjectThreads::WaitForSocketHandOver() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(env_.coreTiming.socketHandOverLimitMs);
    while (!project_->active.load() && std::chrono::steady_clock::now() < deadline) {
        if (MustEnd()) return;
        (void)socketReplaced_.WaitFor(env_.coreTiming.syncPollMs);
    }
    project_->socketHandOver.store(false);
}

void ProjectThreads::ReportExternalAddress() {
    const std::string reported = env_.state.shared.ExternalAddress();
    if (reported.empty()) return;
    const std::string known = env_.state.knownExternalAddress.Get();
    if (known == reported) return;
    env_.state.knownExternalAddress.Set(reported);
    const bool first = known.empty();
    Log(first ? LogLevel::Information : LogLevel::Warning,
        FormatText("%s '%s'", {env_.messages[first ? core_slot::kIpAddressServer : core_slot::kIpAddressChanged], reported}));
}

}  // namespace quillet::sync
