#include "client/sync/sync_plan.h"

namespace quillet::sync {

namespace {

SyncAction DecideServerFileByRecord(const ServerFileFacts& f, const RecordedChange& c) {
    const SyncAction upload = f.writable ? SyncAction::Upload : SyncAction::NoWriteAccess;
    if (f.localVersion) {
        if (c.recorded && !c.localChanged && !c.serverChanged) return SyncAction::Nothing;
        if (c.recorded && c.localChanged != c.serverChanged) return c.localChanged ? upload : SyncAction::Download;
        // New on both sides with the same time and size: one version (a first sync over a copy
        // of the project, or a transfer whose session was cut off before its note). Changed on
        // both: two versions, however alike, since every transfer of this client's own is noted
        // before it runs; the newer wins (the server's on a tie, every other client has it).
        if (!c.recorded && f.sameVersion) return SyncAction::InStep;
        return *f.localVersion > f.serverVersion ? upload : SyncAction::Download;
    }
    if (!c.recorded) return SyncAction::DownloadNew;
    // Gone locally since it was in step: unless the server changed it meanwhile, and the change
    // wins, the deletion goes to the server.
    if (c.serverChanged) return SyncAction::DownloadNew;
    return f.writable ? SyncAction::DeleteOnServer : SyncAction::Nothing;
}

}  // namespace

SyncAction DecideServerFile(const ServerFileFacts& f) {
    if (f.locked) return SyncAction::SkipLocked;
    if (f.change) return DecideServerFileByRecord(f, *f.change);
    if (f.localVersion) {
        // Two files made in the same second with different lengths are two versions.
        if (*f.localVersion == f.serverVersion && f.sizesDiffer) return SyncAction::Download;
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
    if (f.change) {
        // Not on the server: new locally, or deleted there since it was in step, where a local
        // change since then wins.
        if (!f.change->recorded || f.change->localChanged) return upload;
        return SyncAction::DeleteLocal;
    }
    if (!f.previousServerLoaded || !f.inPreviousServer) return upload;
    // Gone on the server since the last session; a local change since then wins.
    if (f.localVersion && f.previousLocalVersion && *f.localVersion == *f.previousLocalVersion)
        return SyncAction::DeleteLocal;
    return upload;
}

bool ChangedOnBothSides(const ServerFileFacts& f, SyncAction action) {
    if (action != SyncAction::Download && action != SyncAction::Upload) return false;
    if (!f.localVersion) return false;
    if (f.change) return !f.change->recorded || (f.change->localChanged && f.change->serverChanged);
    // Without any earlier state, two versions of one second are still two versions.
    if (f.sizesDiffer && *f.localVersion == f.serverVersion) return true;
    if (!f.previousLocalLoaded || !f.previousServerLoaded) return false;
    const bool localChanged = f.previousLocalVersion != f.localVersion;
    const bool serverChanged = f.previousServerVersion != f.serverVersion;
    return localChanged && serverChanged;
}

bool IsTransfer(SyncAction action) {
    return action == SyncAction::Download || action == SyncAction::DownloadNew || action == SyncAction::Upload;
}

}  // namespace quillet::sync
