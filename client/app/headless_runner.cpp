#include "client/app/headless_runner.h"

#include "client/app/client_texts.h"
#include "client/app/client_timings.h"
#include "client/app/control_command.h"
#include "client/app/headless_shell.h"
#include "protocol/vendor_web_fetch.h"
#include "client/sync/client_core.h"
#include "client/sync/deletion_guard.h"
#include "client/sync/project_record.h"
#include "client/sync/queued_message_sink.h"
#include "platform/signal_watch.h"
#include "shared/message_table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quillet::app {
namespace {

// The loop's own messages, beside the window messages.
constexpr int kTerminateMessage = -1;  // SIGINT, SIGTERM
constexpr int kSyncNowMessage = -2;    // SIGUSR1
constexpr int kCycleEndedMessage = -3; // a project's cycle has ended: a one-cycle run looks at once
constexpr int kReloadMessage = -4;     // SIGHUP
constexpr int kSignalPollMs = 200;

sync::ClientMessage LoopMessage(int number) {
    sync::ClientMessage message;
    message.number = number;
    return message;
}

using Clock = std::chrono::steady_clock;

// Reads the signals and posts them into the loop's queue; no work is done in a signal handler.
class SignalForwarder {
public:
    SignalForwarder(platform::SignalWatch& watch, sync::QueuedMessageSink& sink)
        : watch_(watch), thread_([this, &watch, &sink] {
              while (!stop_.load()) {
                  const platform::ProcessSignal s = watch.Wait(kSignalPollMs);
                  if (s == platform::ProcessSignal::Terminate) sink.Post(LoopMessage(kTerminateMessage));
                  if (s == platform::ProcessSignal::SyncNow) sink.Post(LoopMessage(kSyncNowMessage));
                  if (s == platform::ProcessSignal::Reload) sink.Post(LoopMessage(kReloadMessage));
              }
          }) {}
    ~SignalForwarder() {
        stop_.store(true);
        watch_.Interrupt();
        thread_.join();
    }
    SignalForwarder(const SignalForwarder&) = delete;
    SignalForwarder& operator=(const SignalForwarder&) = delete;

private:
    platform::SignalWatch& watch_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// nullopt when there is nothing to confirm or no client answers.
std::optional<int> ConfirmToRunningClient(const std::string& baseFolder, const ClientOptions& options) {
    int status = 0;
    bool asked = false;
    for (const auto& [names, command] :
         {std::pair{&options.confirmDeletions, control::ControlCommand::ConfirmDeletions},
          std::pair{&options.confirmEmpty, control::ControlCommand::ConfirmEmpty}}) {
        for (const std::string& name : *names) {
            const std::optional<int> answered = AskAndPrint(baseFolder, control::ControlRequest{command, name});
            if (!answered) return asked ? std::optional<int>(1) : std::nullopt;
            asked = true;
            status = std::max(status, *answered);
        }
    }
    if (!asked) return std::nullopt;
    return status;
}

bool OnceDone(const sync::ClientCore& core) {
    return core.ProjectsStarted() && core.ProjectsCycled() >= core.StartedProjectCount();
}

}  // namespace

int RunHeadless(const ClientOptions& options) {
    // Before any thread starts, so that every thread inherits the blocked signals.
    std::unique_ptr<platform::SignalWatch> watch = platform::SignalWatch::Create();
    if (!watch) {
        std::fprintf(stderr, "QuilletClient: cannot watch for signals\n");
        return 2;
    }
    const std::unique_ptr<ClientTexts> texts = LoadClientTexts();
    if (!texts) return 2;
    const SiteSettings& site = texts->site;
    const MessageTable& messages = texts->messages;
    const ClientTimings timings = options.shortTiming ? ShortTimings() : RealTimings();
    const SystemLocalClock clock;
    sync::QueuedMessageSink sink;
    HeadlessShell shell(stdout);
    const bool once = options.mode == RunMode::Once;

    sync::ClientCore core(sync::ClientCoreSetup{site, messages, timings.protocol, timings.sync, timings.core,
                                                clock, sink, shell,
                                                once ? sync::CycleMode::FirstCycleOnly : sync::CycleMode::Repeating,
                                                [&sink] { sink.Post(LoopMessage(kCycleEndedMessage)); },
                                                [&sink](std::shared_ptr<control::ControlCall> call) {
                                                    sink.PostControlCall(std::move(call));
                                                }});
    // A run of one cycle is a script's: it has no day to change and nobody to read a notice.
    const HeadlessMaintenance maintenance{messages, clock, protocol::VendorWebFetch(site)};
    if (!once) shell.KeepMaintenance(maintenance, core);
    if (core.Start(options.baseFolder) == sync::StartResult::SecondInstance) {
        // The confirmations reach the client that runs; it carries them out in its next session.
        if (const std::optional<int> answered = ConfirmToRunningClient(core.State().baseFolder, options))
            return *answered;
        std::fprintf(stderr, "QuilletClient: another client is running on the base folder '%s'\n",
                     core.State().baseFolder.c_str());
        return 3;
    }
    shell.SetBalloonsShown(core.State().settings.showBalloonMessages);
    for (const auto& [names, guards] : {std::pair{&options.confirmDeletions, sync::guard::kLargeDeletion},
                                        std::pair{&options.confirmEmpty, sync::guard::kEmptyRoot}}) {
        for (const std::string& name : *names) {
            ProjectRecord* project = core.FindProject(name);
            if (project == nullptr) {
                std::fprintf(stderr, "QuilletClient: no project '%s' in the configuration\n", name.c_str());
                return 2;
            }
            sync::ConfirmDeletions(*project, guards);
        }
    }

    SignalForwarder forwarder(*watch, sink);
    const auto tick = std::chrono::milliseconds(timings.core.tickMs);
    // A one-shot run has no reason to wait for the first tick: nobody is looking at a window.
    auto nextTick = once ? Clock::now() : Clock::now() + tick;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        if (std::optional<sync::ClientMessage> message = sink.WaitNext(static_cast<int>(left.count()))) {
            if (message->number == kTerminateMessage) break;
            if (message->number == kSyncNowMessage) core.TriggerAllProjects();
            else if (message->number == kReloadMessage) core.ReloadBandwidthLimits();
            else sync::DispatchMessage(core, *message);
        }
        if (Clock::now() >= nextTick) {
            core.OnTick();
            nextTick += tick;
        }
        if (once && OnceDone(core)) {
            // The cycles' lines were posted before their ends were reported: show them all.
            while (std::optional<sync::ClientMessage> message = sink.WaitNext(0)) {
                if (message->number >= 0) sync::DispatchMessage(core, *message);
            }
            break;
        }
    }
    core.ShutdownClient();
    // What the threads posted before they ended (a password to store among it) is still handled;
    // log lines are dropped once shutdown has begun.
    while (std::optional<sync::ClientMessage> message = sink.WaitNext(0)) {
        if (message->number >= 0) sync::DispatchMessage(core, *message);
    }
    if (!once) return 0;
    return core.StartedProjectCount() > 0 && core.AllCyclesSucceeded() ? 0 : 1;
}

}  // namespace quillet::app
