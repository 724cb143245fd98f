#include "client/sync/conflict_copy.h"

#include <cstdio>

namespace quillet::sync {
namespace {

constexpr std::size_t kMaxExtensionBytes = 16;
constexpr std::size_t kMaxClientNameBytes = 64;

bool Unstorable(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    for (char bad : std::string_view("/\\<>:\"|?*"))
        if (c == static_cast<unsigned char>(bad)) return true;
    return false;
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Cuts text to at most bytes, never inside a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && IsContinuationByte(static_cast<unsigned char>(text[bytes]))) --bytes;
    return text.substr(0, bytes);
}

std::string StorableClientName(std::string_view clientName) {
    std::string name;
    for (char c : CutAtCharacter(clientName, kMaxClientNameBytes))
        name += Unstorable(static_cast<unsigned char>(c)) ? '_' : c;
    // A blank at either end would be lost on some servers.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    return name.empty() ? "client" : name;
}

}  // namespace

std::string ConflictCopyName(std::string_view name, const platform::LocalTime& when, std::string_view clientName,
                             int number) {
    std::string_view stem = name;
    std::string_view extension;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() &&
        name.size() - dot <= kMaxExtensionBytes + 1) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d%02d%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    std::string middle = std::string(" (conflict ") + stamp + " " + StorableClientName(clientName);
    if (number > 1) middle += " " + std::to_string(number);
    middle += ")";
    const std::size_t fixed = middle.size() + extension.size();
    const std::string_view kept = CutAtCharacter(stem, fixed < kMaxFileNameBytes ? kMaxFileNameBytes - fixed : 0);
    return std::string(kept) + middle + std::string(extension);
}

}  // namespace quillet::sync
