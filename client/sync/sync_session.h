#pragma once
// RunSyncSession: one session of one project with the server: login, the total-hash test, the
// server's temperature and disc space, the server list, the comparison and its transfers, the
// rescan on both sides, a pending password change, logout and the rotation of the ".old" lists.
// Runs on the project's sync thread while it holds the sync-running flag.

#include "client/sync/client_state.h"
#include "client/sync/core_timing.h"
#include "client/sync/scan_project.h"
#include "client/sync/sync_context.h"

#include <atomic>
#include <string>

namespace quillet::sync {

// What a session borrows from the client core and its sync thread besides the SyncContext.
struct SessionEnvironment {
    ClientState& state;
    const CoreTiming& timing;
    ScanProjectState& scanState;
    const std::atomic<bool>* stop;  // the sync thread's stop flag (ends the rescan's walk)
    std::string localTotalHash;     // of the scan this cycle has just written
};

// The four list paths of a project under the base folder.
[[nodiscard]] SyncListPaths ListPathsOf(const std::string& baseFolder, const ProjectRecord& project);

// Replaces "<path>.old" by a copy of path; a missing path leaves the ".old" file as it is.
// false when the copy could not be made.
bool RotateList(const std::string& path, const std::string& oldPath);

// Fetches the server's fresh list into context.paths.serverList: rescan, wait for it, prepare,
// receive, check its digest, move into place. false on any failure.
[[nodiscard]] bool RefreshServerList(SyncContext& context, const SessionEnvironment& environment);

// true when the session ended with both sides in step (or with nothing to do). Sets the
// project's more-to-do flag when the transfer limit was reached.
[[nodiscard]] bool RunSyncSession(SyncContext& context, SessionEnvironment& environment);

}  // namespace quillet::sync
