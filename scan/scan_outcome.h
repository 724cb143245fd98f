#pragma once
// The result of a scan, for the caller to act on and to log.

#include <optional>
#include <string>
#include <vector>

namespace quillet::scan {

enum class ScanStatus {
    Complete,              // the whole tree was scanned
    Stopped,               // the stop flag was seen; what was recorded up to then was finished
    RootMissing,           // the root folder does not exist (or is not a folder)
    UnreadableFolder,      // a folder could not be read: the scan is void (see folder_scanner.h)
    CannotCreateDocument,  // the document file could not be created
    CannotWriteDocument,   // writing or placing the document failed
};

enum class SkipReason {
    UnsafeName,          // a name that a list may not carry (safe_name.h)
    RootFolderCollision, // a top-level folder named "RootFolder": its Foldername would be the root's
    UnstorableName,      // a name that a Windows file system cannot hold (storable_name.h)
    PathTooLong,         // folder and name do not fit one transfer request
    SymbolicLink,        // never recorded, never followed
};

// For UnsafeName and UnstorableName, what in the name is at fault (name_fault.h).
enum class NameFaultKind;

struct SkippedName {
    std::string path;  // relative to the root, components joined by "/"
    SkipReason reason = SkipReason::UnsafeName;
    // Set for UnsafeName and UnstorableName: the character at fault ("" when the name's shape is).
    std::optional<NameFaultKind> fault;
    std::string character;
};

struct ScanOutcome {
    ScanStatus status = ScanStatus::Complete;
    std::string failedPath;  // the folder or document behind a failure status
    bool accessDenied = false;  // UnreadableFolder: the system refused the folder (permissions)
    bool noSpace = false;       // CannotWriteDocument: the document's file system is full
    int folderCount = 0;     // recorded folders
    int fileCount = 0;       // recorded files
    int ignoredCount = 0;    // files and folders the ignore patterns left out
    std::string totalHash;   // set for Complete and Stopped
    std::vector<SkippedName> skipped;

    // The document holds a finished scan (which, for Stopped, may not cover the whole tree).
    [[nodiscard]] bool Written() const {
        return status == ScanStatus::Complete || status == ScanStatus::Stopped;
    }
};

}  // namespace quillet::scan
