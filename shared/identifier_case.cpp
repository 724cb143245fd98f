#include "shared/identifier_case.h"

namespace quillet {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string UpperIdentifier(std::string_view identifier) {
    std::string upper(identifier);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

bool SameIdentifier(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

}  // namespace quillet
