#include "scan/name_fault.h"

#include "scan/safe_name.h"
#include "scan/storable_name.h"

#include <cstdio>

namespace quillet::scan {
namespace {

std::string ControlCharacterText(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", c);
    return text;
}

bool StartsWithDriveLetter(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

std::optional<NameFault> FindNameFault(std::string_view name) {
    const bool safe = IsSafeName(name);
    const bool storable = IsStorableName(name);
    if (safe && storable) return std::nullopt;
    if (!safe) {
        for (const char ch : name) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7F) return NameFault{SkipReason::UnsafeName, NameFaultKind::Character, ControlCharacterText(c)};
            if (c == '/' || c == '\\') return NameFault{SkipReason::UnsafeName, NameFaultKind::Character, std::string(1, ch)};
        }
        if (name.find_first_not_of(' ') == std::string_view::npos)
            return NameFault{SkipReason::UnsafeName, NameFaultKind::BlanksOnly, {}};
        if (name == "." || name == "..") return NameFault{SkipReason::UnsafeName, NameFaultKind::DotName, {}};
        // What is left of the safe rule: a drive letter, whose colon the storable rule below
        // names, or bytes that are not UTF-8.
        if (!StartsWithDriveLetter(name)) return NameFault{SkipReason::UnsafeName, NameFaultKind::NotUtf8, {}};
    }
    const std::size_t bad = name.find_first_of("<>:\"|?*");
    if (bad != std::string_view::npos)
        return NameFault{SkipReason::UnstorableName, NameFaultKind::Character, std::string(1, name[bad])};
    if (name.back() == '.' || name.back() == ' ') return NameFault{SkipReason::UnstorableName, NameFaultKind::TrailingDotOrBlank, {}};
    return NameFault{SkipReason::UnstorableName, NameFaultKind::DeviceName, {}};
}

}  // namespace quillet::scan
