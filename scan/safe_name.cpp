#include "scan/safe_name.h"

#include "scan/scan_layout.h"

#include <cstdint>

namespace quillet::scan {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            return false;
        }
        if (text.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsDriveLetterStart(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char c = name[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool IsSafeName(std::string_view name) {
    // A name of blanks alone reads back as an empty element text, which ends a folder's list.
    if (name.find_first_not_of(' ') == std::string_view::npos || name == "." || name == "..") return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return !IsDriveLetterStart(name) && IsValidUtf8(name);
}

bool IsSafeFoldername(std::string_view foldername) {
    if (foldername == layout::kRootFolderName) return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = foldername.find(layout::kFoldernameSeparator, start);
        const std::string_view part =
            foldername.substr(start, end == std::string_view::npos ? end : end - start);
        if (!IsSafeName(part)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace quillet::scan
