#pragma once
// The whole server list from a folder delta: a server asked for one writes the folders unchanged
// since the client's list (the base) as FilesAsBefore, without their files; those are taken from
// the base, every other folder from the delta, and a folder the delta lacks is gone on the
// server. The result is the list a server would have sent in full, so every rule of the
// comparison works on it unchanged.
//
// The merge checks itself: a FilesAsBefore folder must be in the base with the same FolderHash
// and hold no files of its own, the folder hashes of the result must give the delta's TotalHash,
// and every file needs its times and size. Anything else is a failed merge, and the caller asks
// for the whole list instead.

#include "scan/scan_list.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quillet::sync {

// The ListKey of the list at path (read from its start only); empty when it has none or cannot
// be read.
[[nodiscard]] std::string ListKeyOf(const std::string& path);

enum class MergeResult {
    Merged,
    Whole,            // the list is no delta: it is the whole list as it stands; nothing written
    DeltaUnreadable,  // the delta is no list
    BaseMissing,      // the delta has FilesAsBefore folders and the base cannot be read
    Inconsistent,     // a check above failed
    CannotWrite,      // the result could not be written
};

struct MergeOutcome {
    MergeResult result = MergeResult::DeltaUnreadable;
    std::size_t folders = 0;        // in the merged list
    std::size_t sentFolders = 0;    // of them with their files in the delta
    // Merged: the list written to outPath. Whole: the list as it came. Otherwise unset.
    std::optional<scan::ScanList> list;
};

// Writes the merged list to outPath (which may be basePath itself; the base is read first).
// basePath may be empty when the delta was asked for against no list.
[[nodiscard]] MergeOutcome MergeServerList(const std::string& deltaPath, const std::string& basePath,
                                           const std::string& outPath);
// The same against a base already in memory (nullptr: asked for against no list).
[[nodiscard]] MergeOutcome MergeServerList(const std::string& deltaPath, const scan::ScanList* base,
                                           const std::string& outPath);

}  // namespace quillet::sync
