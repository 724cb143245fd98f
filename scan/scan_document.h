#pragma once
// Writes a scan into the scan-result document, or, for the storage server, into its server list.
//
// Layout (element texts only, UTF-8, tinyxml2's indented printer):
//   Scanresult
//     General: Projectname, Username
//     Folder1 .. FolderN: Foldername, [FolderWrite "false"], File1 .. FileM, FolderHash
//       FileK: Filename, TimeLow, TimeHigh, [Size]
//     TotalHash
// The bracketed elements belong to server lists only; ListKey (in General) and FilesAsBefore (in
// a folder, instead of its files) to server lists for a client that asks for folder deltas.
//
// The document is streamed while the tree is walked, so a scan of any size needs memory for one
// folder, not for the whole document. It is written under a temporary name beside the target and
// renamed into place when complete: a failed or interrupted scan never leaves a half-written
// document under the real name, and, as when the document is created anew, the previous document
// is gone whenever the new one could not be written.

#include "scan/scan_filter.h"
#include "scan/scan_outcome.h"

#include <atomic>
#include <functional>
#include <string>

namespace quillet::scan {

enum class ListKind {
    ScanResult,  // the client's local scan
    ServerList,  // the storage server's list: with Size, and FolderWrite where writing is refused
};

struct ScanRequest {
    std::string rootFolder;  // native path
    ScanFilter filter;
    std::string projectName;
    std::string userName;
    ListKind kind = ListKind::ScanResult;
    // Server lists: whether this user may write into the folder with this Foldername. Unset means
    // every folder is writable.
    std::function<bool(std::string_view foldername)> folderWritable;
    // Server lists for a client that asks for folder deltas: written as General/ListKey.
    std::string listKey;
    // Polled during the walk; see FolderScanner.
    const std::atomic<bool>* stop = nullptr;
};

// Scans request.rootFolder and writes the document to documentPath (native path).
[[nodiscard]] ScanOutcome WriteScanDocument(const ScanRequest& request, const std::string& documentPath);

}  // namespace quillet::scan
