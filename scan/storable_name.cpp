#include "scan/storable_name.h"

#include <array>
#include <cstddef>

namespace quillet::sync {
namespace {

// A request holds folder, name and the file's 32-character digest behind single-byte lengths.
constexpr std::size_t kRequestTextMax = 255;
constexpr std::size_t kDigestLength = 32;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != upper[i]) return false;
    return true;
}

bool IsDeviceName(std::string_view name) {
    // "nul.txt" is the device too: only the part before the first dot counts.
    const std::string_view stem = name.substr(0, name.find('.'));
    constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kPlain)
        if (EqualsUpper(stem, device)) return true;
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return EqualsUpper(stem.substr(0, 3), "COM") || EqualsUpper(stem.substr(0, 3), "LPT");
    return false;
}

}  // namespace

bool IsStorableName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos) return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    return !IsDeviceName(name);
}

bool FitsTransferRequest(std::string_view foldername, std::string_view name) {
    return foldername.size() + name.size() + kDigestLength <= kRequestTextMax;
}

}  // namespace quillet::sync
