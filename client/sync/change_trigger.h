#pragma once
// ChangeTrigger: starts a project's cycle soon after something changed in its root folder,
// instead of at the next interval. A change counts once the tree has been quiet for the settle
// time, so that a file being copied or saved in pieces is looked at when it is whole. The
// interval stays the fallback: when the root cannot be watched (missing, too many folders for
// the system's watch limit) nothing else changes.
//
// Owns one thread; created and stopped on the user-interface thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace quillet::platform {
class ChangeWatch;
}

namespace quillet::sync {

struct ChangeTriggerSetup {
    std::string root;
    int settleMs = 0;  // quiet time after the last change
    int retryMs = 0;   // between tries to watch a root that cannot be watched
    std::function<void()> trigger;                  // on the trigger's thread
    std::function<void()> reportLimit;              // once, when the watch limit was met
    // Whether the scans record names beginning with "." now (on the trigger's thread); unset:
    // they never do, and changes to them start no cycle.
    std::function<bool()> dotNamesRecorded;
    // Whether the ignore patterns leave a file of this name out wherever it stands (on the
    // trigger's thread); unset: none do. A change to such a file (an editor's swap file, say)
    // starts no cycle.
    std::function<bool(std::string_view)> ignoredEverywhere;
};

class ChangeTrigger {
public:
    explicit ChangeTrigger(ChangeTriggerSetup setup);
    // Stops and joins the thread.
    ~ChangeTrigger();
    ChangeTrigger(const ChangeTrigger&) = delete;
    ChangeTrigger& operator=(const ChangeTrigger&) = delete;

    // Returns once the root is watched (or could not be), so that a change made right after
    // is noticed.
    void Start();
    void Stop();

private:
    void Run();
    // Waits until the tree has been quiet for the settle time; false when stopped meanwhile.
    bool Settle();
    void WatchRoot();

    ChangeTriggerSetup setup_;
    std::unique_ptr<platform::ChangeWatch> watch_;
    std::atomic<bool> stop_{false};
    bool watching_ = false;      // the trigger's thread only (and Start, before it runs)
    bool limitReported_ = false;
    std::thread thread_;
};

}  // namespace quillet::sync
