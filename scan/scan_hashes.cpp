#include "scan/scan_hashes.h"

#include <algorithm>

namespace quillet::scan {

void FolderHashBuilder::AddFile(std::string_view foldername, std::string_view filename, ListTime time) {
    lines_.append(foldername);
    lines_.append(filename);
    lines_.append(std::to_string(time.low));
    lines_.append(std::to_string(time.high));
}

std::string FolderHashBuilder::Finish() {
    std::replace(lines_.begin(), lines_.end(), '\\', '/');
    std::string digest = md5_.HashText(lines_);
    lines_.clear();
    return digest;
}

std::string TotalHashBuilder::Finish() { return md5_.HashText(hashes_); }

}  // namespace quillet::scan
