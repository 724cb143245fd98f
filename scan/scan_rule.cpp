#include "scan/scan_rule.h"

#include "scan/scan_filter.h"
#include "shared/root_folder_icon.h"

namespace quillet::scan {

bool IsClientRootFileName(std::string_view name) {
    return name == kDirectoryFileName || name == kFolderIconName;
}

bool RuleRecordsFile(ScanRule rule, std::string_view name, std::int64_t length, bool atRoot) {
    switch (rule) {
        case ScanRule::Plain:
            return length > 0 && !ScanFilter::IsHiddenName(name);
        case ScanRule::EmptyAndDotFiles:
            return length >= 0 && !(atRoot && IsClientRootFileName(name));
    }
    return false;
}

}  // namespace quillet::scan
