#pragma once
// ClientCore: the client without its window. Start-up (base folder, single instance, folders,
// configuration), the timer logic, the start and triggering of every project, shutdown, and the
// handlers of the messages that worker threads post (42770 to 42779). Every public member runs on
// the user-interface thread (the window's or the headless runner's loop); worker threads reach
// the core only through the ClientMessageSink given to it, whose messages the owner hands back
// to the Handle* members on that thread.

#include "client/sync/bandwidth_settings.h"
#include "client/sync/client_shell.h"
#include "client/sync/client_state.h"
#include "client/sync/client_timer.h"
#include "client/sync/log_file_writer.h"
#include "client/sync/project_environment.h"
#include "client/sync/project_threads.h"
#include "platform/mutex.h"
#include "client/sync/rate_meter.h"
#include "client/sync/status_report.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {
class InstanceLock;
}

namespace quillet::protocol {
class ConnectRoute;
}

namespace quillet::control {
class ControlCall;
class ControlServer;
struct ControlReply;
struct ControlRequest;
}

namespace quillet::sync {

class ClientRelay;
class ClientStatusFile;

// Whether the interval counter triggers cycles after the first one (the headless --once mode
// runs the first cycle only).
enum class CycleMode { Repeating, FirstCycleOnly };

struct ClientCoreSetup {
    const SiteSettings& site;
    const MessageTable& messages;
    const protocol::Timing& protocolTiming;
    const SyncTiming& syncTiming;
    const CoreTiming& coreTiming;
    const LocalClock& clock;
    ClientMessageSink& sink;  // where worker threads post
    ClientShell& shell;
    CycleMode mode = CycleMode::Repeating;
    // Called on a project's sync thread after its cycle's end is recorded: a loop that waits for
    // the cycles (a one-cycle run) looks at once instead of at its next tick.
    std::function<void()> cycleEnded = {};
    // Hands a request of the control socket to the owner's loop, which gives it back to
    // HandleControlCall (42780). Empty: the client opens no control socket.
    std::function<void(std::shared_ptr<control::ControlCall>)> postControlCall = {};
};

enum class StartResult {
    Running,
    SecondInstance,  // another client holds this base folder: end without doing anything
};

class ClientCore final : public TimerHooks, public CycleObserver {
public:
    explicit ClientCore(const ClientCoreSetup& setup);
    ~ClientCore() override;
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    // The main dialog's initialisation without its window: base folder, instance lock, folders,
    // configuration, Temp clean-up, the start line, the timer.
    [[nodiscard]] StartResult Start(const std::optional<std::string>& baseFolder);
    // Timer 1, once a second.
    void OnTick();
    void StartProjects();
    void TriggerAllProjects();
    // "Shutdown client" after the user said yes.
    void ShutdownClient();

    // The message handlers.
    void HandleLogLine(const protocol::LogRecord& record);        // 42770
    void HandleUserLogLine(const protocol::LogRecord& record);    // 42771
    void HandleRecreateSocket(ProjectRecord* project);            // 42772
    void HandleStorePassword(ProjectRecord* project);             // 42773
    void HandleBalloon(const std::string& text, BalloonIcon icon); // 42774, 42775
    void HandlePasswordChanged();                                 // 42776
    void HandleRebuildSlot(int slot);                             // 42777
    void HandleTransferProgress(const protocol::TransferProgress& progress);  // 42778
    // 42779: offers to create the missing root folder (or, where the user side cannot ask, logs
    // how); a folder created starts the project's cycle.
    void HandleMissingRoot(ProjectRecord* project);
    // 42780: answers a request of the control socket.
    void HandleControlCall(control::ControlCall& call);

    // Pause and resume (the tray's entries, the control socket); null: every project. A paused
    // project starts no cycle, and a running session ends after the files under way; the pause
    // is kept in the state file, so it outlasts a restart. Resuming starts a cycle.
    void Pause(ProjectRecord* project);
    void Resume(ProjectRecord* project);
    [[nodiscard]] bool AnyPaused() const;
    [[nodiscard]] bool AllPaused() const;
    // What `--status` shows of this running client.
    [[nodiscard]] StatusView LiveStatus() const;

    [[nodiscard]] const ClientState& State() const { return state_; }
    [[nodiscard]] ClientState& State() { return state_; }
    // The way to the server that every connection of the process takes (relay branch and address
    // refresh); null before Start. Valid until the core is destroyed.
    [[nodiscard]] protocol::ConnectRoute* Route() const;
    [[nodiscard]] bool ProjectsStarted() const { return projectsStarted_; }
    [[nodiscard]] std::size_t StartedProjectCount() const { return threads_.size(); }
    // Projects whose first cycle has ended, and whether every cycle so far succeeded.
    [[nodiscard]] std::size_t ProjectsCycled() const;
    [[nodiscard]] bool AllCyclesSucceeded() const { return !anyCycleFailed_.load(); }

    // The configured project of that name, or null.
    [[nodiscard]] ProjectRecord* FindProject(const std::string& projectName) const;
    // Whether a guard holds some project's deletions, and the tray's confirmation of all of them,
    // which starts a cycle of every project.
    [[nodiscard]] bool AnyDeletionsHeld() const;
    void ConfirmHeldDeletions();

    // The bandwidth limits of every stream of every project from now on, throttled transfers
    // under way included (the control socket's entry point). A value out of range is refused
    // with a log line and changes nothing; true when the limits were put in force.
    bool SetLimits(const BandwidthLimitsKiB& limits);
    // SIGHUP: MaxUploadKiBps and MaxDownloadKiBps read from the configuration file again; a
    // refused value keeps the one in force. Nothing else of the file is read again.
    void ReloadBandwidthLimits();

    // The timer's hooks and the sync threads' report (not for other callers).
    void FirstTick() override;
    void TriggerAll() override;
    void DayChanged() override;
    void CycleEnded(ProjectRecord& project, const CycleReport& report) override;

    // A line of the user-interface thread's own: to the logbook and the window by the usual rules,
    // or to the window whatever its log level.
    enum class Show { ByLevel, Always };
    void LogNow(LogLevel level, const std::string& text, Show show = Show::ByLevel);

private:
    [[nodiscard]] ProjectThreads* ThreadsOf(const ProjectRecord* project) const;
    [[nodiscard]] control::ControlReply Answer(const control::ControlRequest& request);
    void SetPaused(ProjectRecord& project, bool paused);
    void StartControlSocket();
    // Once a tick: the rates of running sessions and, for a long one, its progress line.
    void ProgressTick();
    // A progress line: shown as an information line, and by a shell without a window (standard
    // output) even where its level hides those; never written to the logbook.
    void LogProgress(const std::string& text);

    // Per configured project, in its order: the progress of its running cycle.
    struct CycleProgress {
        explicit CycleProgress(int windowMs) : meter(windowMs) {}
        RateMeter meter;
        bool running = false;
        RateMeter::Clock::time_point since{};
        RateMeter::Clock::time_point lastLine{};
    };

    ClientCoreSetup setup_;
    // Declared before state_ so that it outlives the transfer threads that state_'s slots join.
    std::unique_ptr<ClientRelay> relay_;
    ClientState state_;
    ProjectEnvironment environment_;
    std::unique_ptr<platform::InstanceLock> instanceLock_;
    std::unique_ptr<LogFileWriter> logWriter_;
    std::unique_ptr<ClientTimer> timer_;
    std::unique_ptr<ClientStatusFile> status_;  // each project's last cycle, for --status
    std::vector<std::unique_ptr<ProjectThreads>> threads_;
    bool projectsStarted_ = false;
    bool shutDown_ = false;
    mutable platform::Mutex cycledMutex_;
    std::vector<const ProjectRecord*> cycled_ GUARDED_BY(cycledMutex_);
    std::atomic<bool> anyCycleFailed_{false};
    std::vector<CycleProgress> progress_;
    platform::LocalTime started_{};
    // Last: its thread posts to the loop until it is gone.
    std::unique_ptr<control::ControlServer> control_;
};

}  // namespace quillet::sync
