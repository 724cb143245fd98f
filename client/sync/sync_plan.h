#pragma once
// The decision for one file of the comparison, as a pure function of what the lists and the
// local disc say about it. The passes gather the facts; the execution carries the action out.
//
// Versions are list times (TimeHigh x 2^32 + TimeLow); an absent optional means "not in that
// list" (or, for the previous lists, that list could not be loaded).
//
// With a sync record (sync_record.h) the decision asks which side changed since the version both
// held, never which clock is larger: a side that changed wins over one that did not, whatever
// the times; the newer version (and the conflict copy) decides only when both changed. Without a
// record (a client's first session, or a server that is not the one the record describes) the
// previous lists and the newer time decide.

#include <cstdint>
#include <optional>

namespace quillet::sync {

enum class SyncAction {
    Nothing,          // in step, or nothing this side may do
    SkipLocked,       // the local file is in use or read-only: warning, no change
    Download,         // the server's copy replaces the local one
    DownloadNew,      // the server's copy is new locally: make its folder path first
    Upload,           // the local copy replaces the server's
    NoWriteAccess,    // an upload is due but the folder is not writable: warning, no change
    DeleteOnServer,   // deleted locally since the last session
    DeleteLocal,      // deleted on the server since the last session
    InStep,           // both sides hold the same version: recorded, nothing to transfer
};

// What the sync record tells of one file.
struct RecordedChange {
    bool recorded = false;       // the record holds the file: both sides had it in step
    bool localChanged = false;   // differs from the record (or is new, or gone, since)
    bool serverChanged = false;  // likewise for the server's list entry
};

// Pass 1: a file of the server list.
struct ServerFileFacts {
    std::uint64_t serverVersion = 0;
    bool writable = true;           // FolderWrite of the server list
    bool locked = false;            // the local file exists and cannot be opened for writing
    std::optional<std::uint64_t> localVersion;           // current local scan
    std::optional<std::uint64_t> previousLocalVersion;   // previous local scan
    std::optional<std::uint64_t> previousServerVersion;  // previous server list
    bool previousLocalLoaded = false;   // whether the previous local scan could be read
    bool previousServerLoaded = false;  // whether the previous server list could be read
    // Set when the project has a sync record: it decides instead of the previous lists.
    std::optional<RecordedChange> change{};
    // Both present with the same time and, where both sizes are known, the same size: taken as
    // one version (a transfer of an interrupted session, or the same file made on both sides).
    bool sameVersion = false;
    // Both present in the same second with sizes known to differ: two versions, not one.
    bool sizesDiffer = false;
};

// Pass 2: a file of the local scan.
struct LocalFileFacts {
    std::optional<std::uint64_t> localVersion;  // absent when the scan entry has no valid time
    bool writable = true;   // a folder that the server list lacks counts as writable
    bool locked = false;
    bool onServer = false;  // the current server list has the file (pass 1 dealt with it)
    bool previousServerLoaded = false;
    bool inPreviousServer = false;
    std::optional<std::uint64_t> previousLocalVersion;
    std::optional<RecordedChange> change{};  // as in ServerFileFacts
};

// A file deleted on one side but changed on the other since the last successful session is
// copied again instead of deleted: the deletion goes ahead only when the other side still holds
// the version both sides had then.
[[nodiscard]] SyncAction DecideServerFile(const ServerFileFacts& facts);
[[nodiscard]] SyncAction DecideLocalFile(const LocalFileFacts& facts);

// Both sides changed the file since the last successful session (it is new on a side when that
// side's previous list lacks it), and the decision would put one version over the other: the
// version that loses is kept beside the winner as a conflict copy. Without the previous lists
// nothing tells a change from the state of then, and nothing is a conflict.
[[nodiscard]] bool ChangedOnBothSides(const ServerFileFacts& facts, SyncAction action);

// Whether the action starts a download or an upload (counted against the transfer limit).
[[nodiscard]] bool IsTransfer(SyncAction action);

}  // namespace quillet::sync
