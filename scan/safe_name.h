#pragma once
// Names that a list may carry. A Foldername or Filename read from a list becomes part of a local
// path, so anything that could leave the project root, or that a path cannot hold unchanged, is
// refused: the empty name or one of blanks alone, "." and "..", a slash or a backslash inside one
// name, a drive letter, control characters (NUL included) and bytes that are not UTF-8. The scan
// applies the same rule to what it records, so no list of ours holds a name the other refuses.

#include <string_view>

namespace quillet::scan {

// One component: a file name, or one folder name of a Foldername.
[[nodiscard]] bool IsSafeName(std::string_view name);
// A whole Foldername: "RootFolder", or safe components joined by single backslashes (no leading
// or trailing backslash, which would make the path absolute or leave an empty component).
[[nodiscard]] bool IsSafeFoldername(std::string_view foldername);

}  // namespace quillet::scan
