#pragma once
// Which names a scan leaves out: the project's folder and file filters, the "~" lock files, what
// the scan rule leaves out (scan_rule.h) and, on the client, the project's ignore patterns
// (ignore_rules.h). The storage server builds its list by the same
// rules, or the hashes never match.

#include "scan/ignore_rules.h"
#include "scan/scan_rule.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::scan {

class ScanFilter {
public:
    ScanFilter() = default;
    // Empty texts are dropped: an empty fragment would match every name.
    ScanFilter(std::vector<std::string> folderFilters, std::vector<std::string> fileFilters,
               ScanRule rule = ScanRule::Plain);
    explicit ScanFilter(ScanRule rule) : rule_(rule) {}

    // The folder's own name equals a folder filter (exact, case-sensitive); the folder is left
    // out with everything below it.
    [[nodiscard]] bool ExcludesFolder(std::string_view name) const;
    // Some component of a Foldername (components joined by backslashes) equals a folder filter:
    // the same folders that ExcludesFolder keeps out of a local scan, seen in a list.
    [[nodiscard]] bool ExcludesFolderPath(std::string_view foldername) const;
    // The name contains a file filter anywhere (case-sensitive substring).
    [[nodiscard]] bool MatchesFileFilter(std::string_view name) const;
    // What the scan leaves out of a folder's files: a file filter matches, or an office lock file.
    [[nodiscard]] bool ExcludesFile(std::string_view name) const;

    // Names beginning with "~" (office lock files) are never recorded.
    [[nodiscard]] static bool IsLockFileName(std::string_view name);
    // The POSIX form of the hidden attribute: the name begins with ".".
    [[nodiscard]] static bool IsHiddenName(std::string_view name);

    // The ignore patterns the walk applies beside the filters; the storage server has none.
    void SetIgnoreRules(std::shared_ptr<const IgnoreRules> rules) { ignore_ = std::move(rules); }
    // null when nothing is ignored.
    [[nodiscard]] const IgnoreRules* Ignore() const { return ignore_ && !ignore_->Empty() ? ignore_.get() : nullptr; }

    [[nodiscard]] ScanRule Rule() const { return rule_; }
    [[nodiscard]] const std::vector<std::string>& FolderFilters() const { return folderFilters_; }
    [[nodiscard]] const std::vector<std::string>& FileFilters() const { return fileFilters_; }

private:
    std::vector<std::string> folderFilters_;
    std::vector<std::string> fileFilters_;
    ScanRule rule_ = ScanRule::Plain;
    std::shared_ptr<const IgnoreRules> ignore_;
};

}  // namespace quillet::scan
