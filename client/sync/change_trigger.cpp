#include "client/sync/change_trigger.h"

#include "scan/scan_filter.h"
#include "platform/change_watch.h"

namespace quillet::sync {

ChangeTrigger::ChangeTrigger(ChangeTriggerSetup setup) : setup_(std::move(setup)) {}

ChangeTrigger::~ChangeTrigger() { Stop(); }

void ChangeTrigger::Start() {
    if (thread_.joinable()) return;
    // Changes to names the scan never records start no cycle (office lock files, and under the
    // plain rule editors' hidden swap files).
    watch_ = platform::ChangeWatch::Create([dotNames = setup_.dotNamesRecorded,
                                            ignored = setup_.ignoredEverywhere](std::string_view name) {
        if (scan::ScanFilter::IsLockFileName(name)) return true;
        if (ignored && ignored(name)) return true;
        return scan::ScanFilter::IsHiddenName(name) && !(dotNames && dotNames());
    });
    if (!watch_) {
        // No watch at all is the limit of watchers met: the interval carries on alone.
        limitReported_ = true;
        if (setup_.reportLimit) setup_.reportLimit();
        return;
    }
    WatchRoot();
    thread_ = std::thread([this] { Run(); });
}

void ChangeTrigger::Stop() {
    stop_.store(true);
    if (watch_) watch_->Interrupt();
    if (thread_.joinable()) thread_.join();
}

void ChangeTrigger::WatchRoot() {
    watching_ = watch_->WatchTree(setup_.root);
    if (watch_->LimitReached() && !limitReported_) {
        limitReported_ = true;
        if (setup_.reportLimit) setup_.reportLimit();
    }
}

bool ChangeTrigger::Settle() {
    for (;;) {
        switch (watch_->Wait(setup_.settleMs)) {
        case platform::ChangeWait::Timeout: return true;
        case platform::ChangeWait::Changed: continue;
        case platform::ChangeWait::RootGone: watching_ = false; return true;
        case platform::ChangeWait::Interrupted: return false;
        }
    }
}

void ChangeTrigger::Run() {
    while (!stop_.load()) {
        if (!watching_) {
            if (watch_->Wait(setup_.retryMs) == platform::ChangeWait::Interrupted) break;
            WatchRoot();
            continue;
        }
        switch (watch_->Wait(-1)) {
        case platform::ChangeWait::Interrupted: return;
        case platform::ChangeWait::RootGone: watching_ = false; continue;
        case platform::ChangeWait::Timeout: continue;
        case platform::ChangeWait::Changed: break;
        }
        if (!Settle() || stop_.load()) return;
        if (setup_.trigger) setup_.trigger();
    }
}

}  // namespace quillet::sync
