#pragma once
// The sync record as the comparison uses it: what changed on each side since a file was last in
// step, which local folders must be looked at although their hashes agree with the server's, and
// the confirmation of transfers into the record.

#include "client/sync/sync_plan.h"
#include "client/sync/sync_record.h"
#include "scan/scan_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace quillet::sync {

struct SyncContext;

// Reads the project's record once per sync thread; a record that does not read cleanly is
// replaced by an empty one (which deletes nothing) and logged.
void LoadSyncRecord(SyncContext& context);

// Unix seconds now: the time a look at the tree is recorded with.
[[nodiscard]] std::int64_t UnixSecondsNow();
// What the file system says of the file at path when it is a plain file with this list time and,
// for a size of 0 or more, this size; nullopt otherwise.
[[nodiscard]] std::optional<scan::FileStamp> StampOnDisc(const std::string& path, std::uint64_t listTime,
                                                         std::int64_t size = -1);

// What changed on each side; local and server are the current list entries (null: absent).
[[nodiscard]] RecordedChange ChangeOf(const SyncedState* recorded, const scan::ListFile* local,
                                      const scan::ListFile* server);
// Both present in the same second with the same size (where the server's list gives one).
[[nodiscard]] bool SameVersion(const scan::ListFile& local, const scan::ListFile& server);
// The local file's state as the scan saw it; without a stamp (a list read back from its file),
// only its time is known, and the state then never matches a real file.
[[nodiscard]] scan::FileStamp StampOf(const scan::ListFile& local);

// The local folders whose hashes cannot be trusted to tell "in step": a file there differs from
// the record, is missing from it, or is not yet settled. Every folder when there is no record.
struct FoldersToCompare {
    bool all = false;
    std::unordered_set<std::string> folders;
    [[nodiscard]] bool Contains(const std::string& folder) const { return all || folders.count(folder) > 0; }
    [[nodiscard]] bool Empty() const { return !all && folders.empty(); }
};
[[nodiscard]] FoldersToCompare FoldersNotInStep(const scan::ScanList& local, const SyncRecord* record,
                                                bool recordInForce);

// A record for a project that has none yet, from the lists of its last successful session: what
// both lists held then was in step, and a local file still at the time of then is unchanged.
void SeedFromPreviousLists(SyncRecord& record, const scan::ScanList& previousLocal,
                           const scan::ScanList& previousServer, const scan::ScanList& local);

// The uploads noted as pending that the server now lists exactly as they were sent are in step
// at the state they were sent in, and so are the downloads whose files the local scan found as
// the server listed them; the others stay as the record had them, so the next session transfers
// them again. Called at the start of a comparison (for a session that was cut off) and with the
// server's fresh list after the transfers (local null: the downloads were recorded already).
void ResolvePendingTransfers(SyncRecord& record, const scan::ScanList& server, const scan::ScanList* local,
                             std::int64_t scannedAt);

// Writes the pending notes not yet written; a failure is logged once per session.
void FlushPendingTransfers(SyncContext& context);

// Writes the record when it has changed; a failure is logged once per session.
void SaveSyncRecord(SyncContext& context);

}  // namespace quillet::sync
