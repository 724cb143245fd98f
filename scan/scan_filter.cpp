#include "scan/scan_filter.h"

#include "scan/scan_layout.h"

#include <algorithm>

namespace quillet::scan {
namespace {

std::vector<std::string> WithoutEmpty(std::vector<std::string> texts) {
    std::erase_if(texts, [](const std::string& t) { return t.empty(); });
    return texts;
}

}  // namespace

ScanFilter::ScanFilter(std::vector<std::string> folderFilters, std::vector<std::string> fileFilters, ScanRule rule)
    : folderFilters_(WithoutEmpty(std::move(folderFilters))),
      fileFilters_(WithoutEmpty(std::move(fileFilters))),
      rule_(rule) {}

bool ScanFilter::ExcludesFolder(std::string_view name) const {
    return std::any_of(folderFilters_.begin(), folderFilters_.end(),
                       [name](const std::string& f) { return f == name; });
}

bool ScanFilter::ExcludesFolderPath(std::string_view foldername) const {
    if (folderFilters_.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = foldername.find(layout::kFoldernameSeparator, start);
        if (ExcludesFolder(foldername.substr(start, end == std::string_view::npos ? end : end - start)))
            return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

bool ScanFilter::MatchesFileFilter(std::string_view name) const {
    return std::any_of(fileFilters_.begin(), fileFilters_.end(),
                       [name](const std::string& f) { return name.find(f) != std::string_view::npos; });
}

bool ScanFilter::ExcludesFile(std::string_view name) const {
    return IsLockFileName(name) || MatchesFileFilter(name);
}

bool ScanFilter::IsLockFileName(std::string_view name) { return name.starts_with('~'); }

bool ScanFilter::IsHiddenName(std::string_view name) { return name.starts_with('.'); }

}  // namespace quillet::scan
