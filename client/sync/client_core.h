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

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {
class InstanceLock;
}

namespace quillet::protocol {
class ConnectRoute;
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
    mutable std::mutex cycledMutex_;  // guards cycled_
    std::vector<const ProjectRecord*> cycled_;
    std::atomic<bool> anyCycleFailed_{false};
};

}  // namespace quillet::sync
