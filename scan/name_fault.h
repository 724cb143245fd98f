#pragma once
// Why a name is left out of the lists, in the words a user can act on: the one character that a
// list cannot carry or a Windows file system cannot hold, or the shape of the name. Agrees with
// IsSafeName and IsStorableName: a name has a fault exactly when one of them refuses it.

#include "scan/scan_outcome.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet::scan {

enum class NameFaultKind {
    Character,           // character names it
    BlanksOnly,          // blanks and nothing else
    DotName,             // "." or ".."
    NotUtf8,             // bytes that are not UTF-8
    TrailingDotOrBlank,  // Windows drops a dot or blank at the end
    DeviceName,          // CON, NUL, COM1 … with or without an extension
};

struct NameFault {
    SkipReason reason = SkipReason::UnsafeName;  // UnsafeName or UnstorableName
    NameFaultKind kind = NameFaultKind::Character;
    // For Character: the character (a slash, a backslash or one of < > : " | ? *); a control
    // character as "U+0009".
    std::string character;
};

// nullopt when the name is safe and storable. A drive letter ("c:d.txt") is named by its colon,
// which no Windows name may hold anywhere.
[[nodiscard]] std::optional<NameFault> FindNameFault(std::string_view name);

}  // namespace quillet::scan
