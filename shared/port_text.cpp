#include "shared/port_text.h"

namespace quillet {

std::optional<std::uint16_t> ParsePortDigits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Past the top port it can only grow: stop before it could overflow.
        if (value > 65535) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> ParsePortText(std::string_view text) {
    if (text.size() > 9) return std::nullopt;
    return ParsePortDigits(text);
}

}  // namespace quillet
