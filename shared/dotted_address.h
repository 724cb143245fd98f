#pragma once
// A dotted IPv4 address given as text (a file value): four decimal parts of 0 to 255, no leading
// zeros (which some readers take for octal), nothing else.

#include <string_view>

namespace quillet {

[[nodiscard]] bool IsDottedIPv4(std::string_view text);

}  // namespace quillet
