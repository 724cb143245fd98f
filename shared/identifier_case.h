#pragma once
// Machine and relay identifiers are hexadecimal texts that users copy between files by hand: one
// side may write them in lower case, another in upper case. They compare without regard to case
// and are written in upper case.

#include <string>
#include <string_view>

namespace quillet {

// ASCII letters upper-cased; other bytes (parts of UTF-8 sequences) stay as they are.
[[nodiscard]] std::string UpperIdentifier(std::string_view identifier);
[[nodiscard]] bool SameIdentifier(std::string_view a, std::string_view b);

}  // namespace quillet
