#pragma once
// ProjectThreads: one started project's two worker threads, the sync thread (one cycle per
// trigger: scan, session, report, more-to-do repeats) and the temperature watcher, together with
// the project's connection. Created, started, triggered and stopped on the user-interface thread.

#include "client/sync/auto_reset_event.h"
#include "client/sync/change_trigger.h"
#include "client/sync/cycle_log_sink.h"
#include "client/sync/project_environment.h"
#include "client/sync/scan_project.h"
#include "client/sync/server_push.h"
#include "client/sync/sync_context.h"
#include "client/sync/sync_running_gate.h"

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace quillet::protocol {
class ServerConnection;
}

namespace quillet::sync {

class ProjectThreads {
public:
    // environment must outlive the object; project may be null (it is then logged and nothing
    // starts).
    ProjectThreads(const ProjectEnvironment& environment, ProjectRecord* project,
                   std::unique_ptr<protocol::ServerConnection> connection);
    // Joins a thread that was left behind by Stop.
    ~ProjectThreads();
    ProjectThreads(const ProjectThreads&) = delete;
    ProjectThreads& operator=(const ProjectThreads&) = delete;

    // StartProjectThreads: cleans Temp, starts the temperature watcher and then the sync thread,
    // and, when the environment asks for it, the watch of the root folder.
    void Start();
    // StopProjectThreads: signals both threads, marks the project inactive, waits for each up to
    // the stop limit, cleans Temp and frees the connection once nothing can use it any more.
    void Stop();
    // Starts a cycle, or one more right after the running one.
    void Trigger();
    // The same for a change seen in the root: a cycle that finds the tree as the last session
    // left it (the change was the session's own writing) ends after its scan, unreported.
    void TriggerByChange();

    [[nodiscard]] ProjectRecord* Project() const { return project_; }
    // null once stopped.
    [[nodiscard]] protocol::ServerConnection* Connection() const { return connection_.get(); }
    // The user-interface thread has put a fresh socket in place (42772): wakes the sync thread's
    // wait for it.
    void SocketReplaced() { socketReplaced_.Set(); }

private:
    void SyncThreadMain();
    void WatcherMain();
    // One cycle with its more-to-do repeats; true when every part succeeded.
    bool RunCycleWithRepeats(SyncContext& context);
    // waitingForTurn, when set, counts this project as waiting until it takes the sync-running flag.
    bool RunCycle(SyncContext& context, std::optional<WaitingForTurn>& waitingForTurn);
    void ReportExternalAddress();
    void WaitForSocketHandOver();
    // Waits up to ms on the stop event; true when the thread must end.
    bool WaitStop(int ms);
    [[nodiscard]] bool MustEnd() const;
    void Log(protocol::LogLevel level, std::string text);

    const ProjectEnvironment& env_;
    ProjectRecord* project_;
    // What the project's threads and its connection post; outlives the connection.
    CycleLogSink cycleLog_;
    std::unique_ptr<protocol::ServerConnection> connection_;
    ScanProjectState scanState_;
    // The rule of scanState_, for the change trigger's thread.
    std::atomic<bool> dotNamesRecorded_{false};
    // The ignore patterns of the last cycle, likewise. Under a mutex: the atomic shared_ptr of
    // our standard library locks in a way ThreadSanitizer cannot follow.
    mutable platform::Mutex ignoreMutex_;
    std::shared_ptr<const scan::IgnoreRules> watchedIgnore_ GUARDED_BY(ignoreMutex_);

    std::atomic<bool> stop_{false};
    std::atomic<bool> triggerPending_{false};
    std::atomic<bool> fullTrigger_{false};  // a trigger other than a change in the root is pending
    // A scan made to tell own writes from changes, used by the cycle that follows it.
    std::optional<scan::ScanOutcome> prescanned_;
    AutoResetEvent wake_;        // trigger or stop, for the sync thread's idle wait
    AutoResetEvent syncStop_;    // stop, for the sync thread's waits inside a cycle
    AutoResetEvent socketReplaced_;  // a fresh session socket, or stop
    AutoResetEvent watcherStop_;
    AutoResetEvent syncDone_;
    AutoResetEvent watcherDone_;
    AutoResetEvent watcherStarted_;  // the watcher has logged its start
    std::thread syncThread_;
    std::thread watcherThread_;
    // Declared last: their threads call Trigger, so they go first.
    std::unique_ptr<ChangeTrigger> changes_;
    std::unique_ptr<ServerPush> push_;  // other PCs' changes, told by the server
};

}  // namespace quillet::sync
