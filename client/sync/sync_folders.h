#pragma once
// SyncFolders: the comparison of one session. Reads the current and previous lists, decides per
// file (download, upload, delete on the server, delete locally, nothing), carries the decisions
// out and waits for the parallel transfers. Called once per session on the sync thread, between
// the first server-list refresh and the local rescan.

#include "client/sync/sync_context.h"

#include <cstdint>

namespace quillet::sync {

struct SyncFoldersResult {
    // Both passes ran to their end, or stopped early without a failed decision, or nothing had to
    // be done. false: the session must be regarded as failed (the lists are not rotated).
    bool succeeded = false;
    std::int32_t decisions = 0;  // files decided on by this call
    std::int32_t transfers = 0;  // downloads and uploads started by this call
    // The transfer limit was reached: the session succeeds without rotating the lists and the
    // project runs another cycle (the more-to-do flag).
    bool moreToDo = false;
    // The comparison changed the local tree (a download, a conflict copy or a local deletion was
    // gone for, whether or not it succeeded); else the tree is as the scan recorded it, but for
    // what the user did meanwhile.
    bool localTreeChanged = false;
    // The passes stopped early because of shutdown, a lost connection or the transfer-abort flag;
    // the session should not go on with its rescan.
    bool mustStop = false;
    // Of those: the user paused the project (the session is not a failure, nor complete).
    bool paused = false;
    // The project root was empty while the previous local scan held files: nothing was compared
    // and no server file was deleted (logged as an error); succeeded is false.
    bool emptyRootRefused = false;
    // The large-deletion guard held the deletions of one side or both (logged as an error); the
    // rest was carried out, succeeded is false so that the lists are not rotated.
    bool deletionsHeld = false;
};

[[nodiscard]] SyncFoldersResult SyncFolders(SyncContext& context);

}  // namespace quillet::sync
