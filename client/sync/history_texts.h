#pragma once
// The texts of the version history (the command line and the tray's dialog) that the message
// table has no slot for, in English and German.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {

enum class HistoryText {
    VersionsOf,        // heading of a file's versions
    DeletedBelow,      // heading of the deleted files below a folder
    NoVersions,        // neither trash holds a version of the file
    NoDeleted,         // neither trash holds a deleted file below the folder
    Bytes,
    Modified,          // the version's own time follows
    ThisPc,            // where a version lies: this PC's trash
    Server,            // where a version lies: the server's trash
    VersionsCount,     // "versions", after a number
    ServerUnreached,   // the server's trash could not be read: this PC's alone
    Restored,          // a file was restored (its path follows)
    CurrentKept,       // the file that stood at the target is in the trash
    NoProjectFolder,   // the path lies in no configured project folder (the path follows)
    NoSuchVersion,     // --version names no listed version
    UnsafeTarget,      // the target is not a plain path inside the project
    TargetIsFolder,    // a folder stands where the file is to go
    NotKept,           // the current file could not be put into the trash: nothing restored
    NotFetched,        // the version could not be had from either trash
    NotWritten,        // writing into the project folder failed
    RestoreFiles,      // the tray menu's entry and the dialog's title
    Project,           // the dialog's project choice
    Folders,           // the dialog's tree heading
    VersionList,       // the dialog's version list heading
    Restore,           // the dialog's button
    RestoreAs,         // the dialog's button
    Close,             // the dialog's button
    Deleted,           // marks a deleted file in the dialog's tree
    Trashed,           // the column of when a version went to the trash
    Where,             // the column of the trashes that hold it
    FileColumn,        // the column of the file names in the dialog's tree
    NoProjects,        // the configuration in a base folder (named after it) holds no project
};

[[nodiscard]] std::string Text(const MessageTable& messages, HistoryText text);

}  // namespace quillet::sync
