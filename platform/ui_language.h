#pragma once
// The user-interface language as a Windows language identifier, taken from the locale.

#include <cstdint>
#include <string_view>

namespace quillet::platform {

inline constexpr std::uint16_t kLanguageEnglishUs = 0x0409;

// Maps a locale name such as "de_CH.UTF-8" or "en_GB" to its Windows language id; unknown
// locales, "C" and "POSIX" give English (United States).
[[nodiscard]] std::uint16_t LanguageIdFromLocale(std::string_view locale);
// The id of the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
[[nodiscard]] std::uint16_t UserDefaultUiLanguage();

}  // namespace quillet::platform
