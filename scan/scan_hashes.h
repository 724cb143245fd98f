#pragma once
// FolderHash and TotalHash. A folder's hash is the digest of its file lines, each the Foldername,
// the file name, TimeLow and TimeHigh written one after the other ("%s%s%lu%lu"), with every
// backslash of the whole text made a slash; the total hash is the digest of the folder hashes in
// folder order. The storage server computes its list's hashes with these same classes.

#include "scan/list_time.h"
#include "shared/md5.h"

#include <string>
#include <string_view>

namespace quillet::scan {

class FolderHashBuilder {
public:
    void AddFile(std::string_view foldername, std::string_view filename, ListTime time);
    [[nodiscard]] bool Empty() const { return lines_.empty(); }
    // The digest of the lines added since the last Finish; starts the next folder.
    [[nodiscard]] std::string Finish();

private:
    std::string lines_;
    CMD5 md5_;
};

class TotalHashBuilder {
public:
    void AddFolderHash(std::string_view folderHash) { hashes_.append(folderHash); }
    // The digest of every folder hash added so far; with none, the digest of the empty text.
    [[nodiscard]] std::string Finish();

private:
    std::string hashes_;
    CMD5 md5_;
};

}  // namespace quillet::scan
