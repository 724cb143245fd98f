#include "shared/version_number.h"

#include <cmath>

namespace quillet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

double ReadVersionNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    double value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    return value;
}

int VersionCompareNumber(double version) {
    const double n = std::floor((version + 0.005) * 100);
    // A published text of many digits must not overflow the int.
    return n > 1e9 ? 1000000000 : static_cast<int>(n);
}

std::optional<int> PublishedVersionNumber(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    const std::string_view number = text.substr(begin, end - begin);
    bool digit = false, point = false;
    for (char c : number) {
        if (IsDigit(c)) digit = true;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    return VersionCompareNumber(ReadVersionNumber(number));
}

}  // namespace quillet
