#pragma once
// The stored encrypted form of short secrets, the server's password hash and 16-character key
// texts. The fixed key, mask and salt come from the site settings, whose loader guarantees a
// 16-character stored-text key (a shorter one raises RijndaelError). No shared state: any thread.

#include <string>
#include <string_view>

namespace quillet {

struct SiteSettings;

// "" for "". Texts over 255 UTF-8 bytes do not fit the one-byte length and give "". Texts of 128
// to 255 bytes are stored, but DecryptText reads their length byte as negative and gives "".
[[nodiscard]] std::string EncryptText(std::string_view text, const SiteSettings& site);
// "" for anything that does not decrypt to a plausible record and for stored texts over 512 hex
// characters; never reads past its buffer. Ill-formed UTF-8 in the record comes out as U+FFFD.
[[nodiscard]] std::string DecryptText(std::string_view stored, const SiteSettings& site);
// HashText(salt prefix + password + salt suffix).
[[nodiscard]] std::string HashPassword(std::string_view password, const SiteSettings& site);
// The first 16 characters of HashText(text).
[[nodiscard]] std::string BuildKeyText(std::string_view text);

}  // namespace quillet
