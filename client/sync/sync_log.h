#pragma once
// Log lines of the comparison and its transfers: message-table texts and the few texts of the
// engine's own checks and reports, in the table's language.

#include "client/sync/sync_context.h"

#include <string>

namespace quillet::sync {

// Slots of the message table that the comparison and execution show.
namespace slot {
inline constexpr int kProject = 28;
inline constexpr int kUnableToReadClientXml = 321;
inline constexpr int kUnableToReadServerXml = 322;
inline constexpr int kNoWriteAccess = 323;
inline constexpr int kUnableToSetUpFolders = 324;
inline constexpr int kFileLocked = 325;
inline constexpr int kDeletedLocalFile = 326;
inline constexpr int kOpeningParallel = 346;
inline constexpr int kClosingParallel = 347;
}  // namespace slot

// Texts of checks that the message table has no slot for.
enum class EngineText {
    UnsafeName,        // a list names a path outside the project folder
    ChangedSinceScan,  // a local file no longer matches the scan
    EmptyRoot,         // the root is empty although the last scan held files
    NoWebExchange,     // a transfer that only the web exchange may carry
    ConflictKept,      // changed on both sides: the losing version is kept under another name
    WatchLimit,        // the system's limit of folder watches was met
    StatusSent,        // --status: files sent
    StatusReceived,    // --status: files received
    StatusError,       // --status: the error of the last cycle
    StatusNoCycle,     // --status: no cycle has been recorded in a base folder
    StatusUnreadable,  // --status: the state file is damaged
    LocalDeletionsHeld,   // the large-deletion guard holds deletions in the project folder
    ServerDeletionsHeld,  // the large-deletion guard holds deletions on the server
    ConfirmDeletions,     // how to confirm held deletions (the project name follows)
    ConfirmEmptyRoot,     // how to confirm that an emptied root is meant (the project name follows)
    NotKeptInTrash,       // a file to be deleted or replaced could not be put into the trash
    OtherServer,          // the server is not in the state of the last sync (restored or replaced)
    SlotsStillBusy,       // a parallel transfer did not end within the slot wait limit
    DeltaListUnmerged,    // a folder delta of the server list did not merge: the whole list follows
    DeltaListMerged,      // the folders of the server list that came with their files, of all
    RecordUnreadable,     // the per-file sync record cannot be read: every file counts as new
    RecordNotSaved,       // the per-file sync record cannot be written
    EmptyFileStays,       // an empty local file that this server cannot hold is left as it is
    NameClash,            // a file and a folder of the same name on the two sides: skipped
    CannotBeRead,         // a file that this user may not read: neither sent nor replaced
    ServerMakingBackup,   // the server refused the session because its administrator backs it up
    IgnoreFileRefused,    // the ignore file breaks a bound: nothing but itself is synchronised
    IgnoreLine,           // "line", before the number of the ignore file's line at fault
    IgnoreTooLarge,       // the causes of a refusal, in the order of scan::IgnoreFileError::Kind
    IgnoreTooManyPatterns,
    IgnorePatternTooLong,
    IgnoreTooManyComponents,
    IgnoreControlCharacter,
    IgnoreLoneBackslash,
    IgnoreFileUnreadable,
};

[[nodiscard]] const std::string& Msg(const SyncContext& context, int slot);
[[nodiscard]] std::string Text(const SyncContext& context, EngineText text);
[[nodiscard]] std::string Text(const MessageTable& messages, EngineText text);
void Log(SyncContext& context, protocol::LogLevel level, std::string text);

// The warning for a file that the comparison leaves alone because it is locked (path: the local
// file of folder\name): one that cannot even be read says so, instead of "file is locked".
void WarnLockedFile(SyncContext& context, const std::string& path, const std::string& folder, const std::string& name);

}  // namespace quillet::sync
