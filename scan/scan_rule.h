#pragma once
// Which files a scan records beyond the filters. The plain rule is the protocol's, and a plain
// peer knows no other: a zero-length file is taken for a folder and never recorded, and names
// beginning with "." (the POSIX hidden attribute) are recorded only as folders. Between our own
// ends (protocol::feature::kEmptyAndDotFiles) both are recorded, except the client's own files in
// a project root (the folder icon's ".directory" file and hidden icon copy), which never are.
// The client and the storage server must scan by the same rule, or the hashes never match.

#include <cstdint>
#include <string_view>

namespace quillet::scan {

enum class ScanRule {
    Plain,              // zero-length and dot files are left out
    EmptyAndDotFiles,   // both are recorded, the client's own root files excepted
};

// Whether the rule records a file of this name and length (below the length limit, and with the
// filters applied separately) in the root (atRoot) or in a folder below it.
[[nodiscard]] bool RuleRecordsFile(ScanRule rule, std::string_view name, std::int64_t length, bool atRoot);

// The names that the client itself writes into every project root.
[[nodiscard]] bool IsClientRootFileName(std::string_view name);

}  // namespace quillet::scan
