#include "client/sync/sync_plan.h"

namespace quillet::sync {

SyncAction DecideServerFile(const ServerFileFacts& f) {
    if (f.locked) return SyncAction::SkipLocked;
    if (f.localVersion) {
        if (*f.localVersion == f.serverVersion) return SyncAction::Nothing;
        if (*f.localVersion < f.serverVersion) return SyncAction::Download;
        return f.writable ? SyncAction::Upload : SyncAction::NoWriteAccess;
    }
    if (f.previousLocalVersion) {
        // Gone locally since the last session. Unless the server still has the version of then,
        // someone changed it meanwhile, and the change wins.
        if (f.previousServerVersion && *f.previousServerVersion == f.serverVersion)
            return f.writable ? SyncAction::DeleteOnServer : SyncAction::Nothing;
        return SyncAction::DownloadNew;
    }
    return SyncAction::DownloadNew;
}

SyncAction DecideLocalFile(const LocalFileFacts& f) {
    if (f.locked) return SyncAction::SkipLocked;
    if (f.onServer) return SyncAction::Nothing;
    const SyncAction upload = f.writable ? SyncAction::Upload : SyncAction::NoWriteAccess;
    if (!f.previousServerLoaded || !f.inPreviousServer) return upload;
    // Gone on the server since the last session; a local change since then wins.
    if (f.localVersion && f.previousLocalVersion && *f.localVersion == *f.previousLocalVersion)
        return SyncAction::DeleteLocal;
    return upload;
}

bool ChangedOnBothSides(const ServerFileFacts& f, SyncAction action) {
    if (action != SyncAction::Download && action != SyncAction::Upload) return false;
    if (!f.localVersion || !f.previousLocalLoaded || !f.previousServerLoaded) return false;
    const bool localChanged = f.previousLocalVersion != f.localVersion;
    const bool serverChanged = f.previousServerVersion != f.serverVersion;
    return localChanged && serverChanged;
}

bool IsTransfer(SyncAction action) {
    return action == SyncAction::Download || action == SyncAction::DownloadNew || action == SyncAction::Upload;
}

}  // namespace quillet::sync
