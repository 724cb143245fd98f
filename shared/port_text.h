#pragma once
// A TCP port given as text (a file value, a command-line argument): decimal digits only, 1 to
// 65535, at most 9 characters as the files allow.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

[[nodiscard]] std::optional<std::uint16_t> ParsePortText(std::string_view text);

}  // namespace quillet
