#pragma once
// Log texts: "%s" placeholders filled in order from message-table texts and names.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillet::protocol {

// Each "%s" in pattern takes the next argument; missing arguments leave "". Other characters,
// "%" included, are copied.
[[nodiscard]] std::string FormatText(std::string_view pattern,
                                     std::initializer_list<std::string_view> args);
// Two upper-case hexadecimal digits, as "%02X" writes a byte.
[[nodiscard]] std::string HexByte(std::uint8_t value);

}  // namespace quillet::protocol
