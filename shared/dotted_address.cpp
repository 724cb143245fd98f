#include "shared/dotted_address.h"

namespace quillet {

bool IsDottedIPv4(std::string_view text) {
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t end = at;
        int value = 0;
        while (end < text.size() && end - at < 3 && text[end] >= '0' && text[end] <= '9')
            value = value * 10 + (text[end++] - '0');
        const std::size_t digits = end - at;
        if (digits == 0 || value > 255 || (digits > 1 && text[at] == '0')) return false;
        ++parts;
        if (parts == 4) return end == text.size();
        if (end >= text.size() || text[end] != '.') return false;
        at = end + 1;
    }
    return false;
}

}  // namespace quillet
