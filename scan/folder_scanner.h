#pragma once
// The walk over a project's root folder by the rules that the client and the storage server
// share: depth first, each folder's files before its subfolders, files and subfolders each in
// ascending order of the digests of their names; "~" files, filtered names, files of 10 GiB or
// more and what the filter's scan rule leaves out (scan_rule.h) are left out; hidden folders are
// walked; symbolic links are neither recorded nor followed, and each one whose name the filters
// and the rule let through is reported as skipped. Folders with recorded files are numbered from
// 1 in traversal order.
//
// A folder that cannot be read makes the whole scan void (UnreadableFolder) instead of reading as
// empty: an empty folder in a scan means "its files were deleted", and the comparison would then
// delete them on the other side.
//
// Names that a list may not carry (safe_name.h) and a top-level folder named "RootFolder" are
// left out and reported in ScanOutcome::skipped.
//
// Memory: the scan holds the sorted listing of each folder on the current path and the lines of
// the current folder, never the whole tree.

#include "scan/scan_filter.h"
#include "scan/scan_outcome.h"
#include "scan/scan_sink.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::scan {

// Files of this length or more are not recorded.
inline constexpr std::int64_t kMaxRecordedFileLength = 10737418240LL;  // 10 GiB

// One file as a scan records it.
struct RecordedFile {
    std::string name;
    ListTime time;
    std::int64_t size = 0;
};

// The files that a scan of root records in the one folder at relative (components joined by
// backslashes, "" for the root itself), in list order, by the same rules as the whole walk. An
// empty list also for a folder that the walk never enters (a component filtered, unsafe or
// unstorable, a top-level "RootFolder", a path too long). nullopt when the folder, or a folder on
// the way, cannot be read or does not exist.
[[nodiscard]] std::optional<std::vector<RecordedFile>> RecordedFilesOf(const std::string& root,
                                                                       std::string_view relative,
                                                                       const ScanFilter& filter);

class FolderScanner {
public:
    // rootFolder: a native path. stop, when given, is polled; once it reads true the walk ends
    // and what was recorded is finished (status Stopped). Both must outlive the scanner.
    FolderScanner(std::string rootFolder, const ScanFilter& filter,
                  const std::atomic<bool>* stop = nullptr);

    // Walks the tree and hands its content to sink. For UnreadableFolder and RootMissing the sink
    // may have been given part of a tree but never Finish.
    [[nodiscard]] ScanOutcome Scan(ScanSink& sink);

private:
    std::string root_;
    const ScanFilter& filter_;
    const std::atomic<bool>* stop_;
};

}  // namespace quillet::scan
