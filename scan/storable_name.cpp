#include "scan/storable_name.h"

#include "shared/identifier_case.h"

#include <array>
#include <cstddef>

namespace quillet::scan {
namespace {

// A request holds folder, name and the file's 32-character digest behind single-byte lengths.
constexpr std::size_t kRequestTextMax = 255;
constexpr std::size_t kDigestLength = 32;

bool IsDeviceName(std::string_view name) {
    // "nul.txt" is the device too: only the part before the first dot counts, in any case (the
    // case-blind ASCII comparison of identifiers serves).
    const std::string_view stem = name.substr(0, name.find('.'));
    constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kPlain)
        if (SameIdentifier(stem, device)) return true;
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return SameIdentifier(stem.substr(0, 3), "COM") || SameIdentifier(stem.substr(0, 3), "LPT");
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

}  // namespace quillet::scan
