#pragma once
// A TCP port given as text (a file value, a command-line argument, a dialog field): decimal
// digits only, 1 to 65535.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

// Any number of digits (leading zeros count for nothing; the value never overflows).
[[nodiscard]] std::optional<std::uint16_t> ParsePortDigits(std::string_view text);
// The same, at most 9 characters as the files allow.
[[nodiscard]] std::optional<std::uint16_t> ParsePortText(std::string_view text);

}  // namespace quillet
