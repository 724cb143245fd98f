#pragma once
// Conversions between UTF-8 (our texts) and UTF-16 (the unit in which lengths are counted on the
// wire and in which HashText cuts its pieces). Invalid input never fails: bad sequences and lone
// surrogates become U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view utf8);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view utf16);
// Number of UTF-16 code units of a UTF-8 text.
[[nodiscard]] std::size_t Utf16Length(std::string_view utf8);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace quillet
