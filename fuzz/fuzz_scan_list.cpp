// Scan and server lists over arbitrary bytes. A list that reads must be consistent with itself:
// every folder and file it reports is found again by name (the first of equal names), every name
// it kept is one a local path may be built from, and every file lies inside the list.

#include "scan/safe_name.h"
#include "scan/scan_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using quillet::scan::ListReadError;
using quillet::scan::ScanList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = ScanList::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.error != ListReadError::None) {
        if (result.list) std::abort();
        return 0;
    }
    if (!result.list || result.list->TotalHash().empty()) std::abort();
    const ScanList& list = *result.list;
    std::size_t files = 0;
    bool delta = false;
    for (const auto& folder : list.Folders()) {
        delta = delta || folder.filesAsBefore;
        if (!quillet::scan::IsSafeFoldername(folder.name)) std::abort();
        const auto* found = list.FindFolder(folder.name);
        if (!found || found->name != folder.name || found > &folder) std::abort();
        if (list.FolderHashOf(folder.name) != found->hash) std::abort();
        if (list.IsFolderWritable(folder.name) != found->writable) std::abort();
        for (const auto& file : list.FilesOf(folder)) {
            ++files;
            if (!quillet::scan::IsSafeName(file.name)) std::abort();
            if (found == &folder) {
                const auto* f = list.FindFile(folder.name, file.name);
                if (!f || f->name != file.name || f > &file) std::abort();
            }
            (void)file.Time();
        }
    }
    if (files != list.FileCount() || delta != list.IsDelta()) std::abort();
    (void)list.FindFile("RootFolder", "a");
    return 0;
}
