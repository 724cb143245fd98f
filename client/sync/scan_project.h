#pragma once
// ScanProject: the scan of one project's root folder into its scan-result file, with the log
// lines of a failure.

#include "scan/scan_outcome.h"
#include "scan/scan_rule.h"
#include "client/sync/ignore_file.h"
#include "client/sync/sync_context.h"

#include <atomic>
#include <map>
#include <string>

namespace quillet::sync {

// What ScanProject remembers between the cycles of one project.
struct ScanProjectState {
    // The missing root has been logged; cleared once the root exists again.
    bool rootMissingReported = false;
    // The rule the scans follow: the one of the server's last session, read from the project's
    // record at the first scan (scan_rule_record.h) and changed by a session that answers another.
    scan::ScanRule rule = scan::ScanRule::Plain;
    bool ruleRead = false;
    // The ignore patterns of the cycle: read by its first scan, kept by the scans of its session.
    // Cleared (ignoreRead false) by the sync thread as each cycle begins.
    IgnoreInForce ignore{};
    bool ignoreRead = false;
    // The skipped names warned about in this run, each with its warning (scan_project.cpp).
    std::map<std::string, std::string> toldSkips;
};

// Writes context.paths.localScan. stop, when given, ends the walk early (what was recorded is
// saved). The outcome's Written() is the scan's success.
[[nodiscard]] scan::ScanOutcome ScanProject(SyncContext& context, ScanProjectState& state,
                                      const std::atomic<bool>* stop);

}  // namespace quillet::sync
