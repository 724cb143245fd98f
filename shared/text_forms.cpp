#include "shared/text_forms.h"

#include "shared/md5.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/utf.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quillet {
namespace {

// The record's length byte leaves room for 255 text bytes; the decryption buffer holds 256 bytes,
// which 512 hex characters fill.
constexpr std::size_t kMaxRecordText = 255;
constexpr std::size_t kDecryptBuffer = 256;
constexpr std::size_t kMaxStoredHex = 2 * kDecryptBuffer;

// Bytes k of the record are XORed with k and the mask; applying it twice restores them.
void Scramble(std::uint8_t* record, std::size_t count, std::uint8_t mask) {
    for (std::size_t k = 0; k < count; ++k) {
        record[k] = static_cast<std::uint8_t>(record[k] ^ (k & 0xFF) ^ mask);
    }
}

// Our texts are UTF-8 already; the round trip through UTF-16 turns any ill-formed sequence into
// U+FFFD, as the conversion from and to wide text does.
std::string WellFormed(std::string_view text) { return Utf16ToUtf8(Utf8ToUtf16(text)); }

}  // namespace

std::string EncryptText(std::string_view text, const SiteSettings& site) {
    if (text.empty()) return {};
    const std::string utf8 = WellFormed(text);
    if (utf8.size() > kMaxRecordText) return {};

    std::vector<std::uint8_t> record(utf8.size() + 1);
    record[0] = static_cast<std::uint8_t>(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) record[i + 1] = static_cast<std::uint8_t>(utf8[i]);
    Scramble(record.data(), record.size(), site.storedTextMask);

    CRijndael cipher;
    cipher.SetKeyText(site.storedTextKey);
    return cipher.EncryptToHex(record.data(), record.size());
}

std::string DecryptText(std::string_view stored, const SiteSettings& site) {
    if (stored.empty()) return {};
    // Longer texts would decrypt past the 256-byte record buffer; none is ever written.
    if (stored.size() > kMaxStoredHex) return {};

    CRijndael cipher;
    cipher.SetKeyText(site.storedTextKey);
    std::vector<std::uint8_t> decrypted;
    cipher.DecryptFromHex(stored, decrypted);

    std::array<std::uint8_t, kDecryptBuffer> buffer{};
    for (std::size_t i = 0; i < decrypted.size() && i < buffer.size(); ++i) buffer[i] = decrypted[i];
    const std::size_t m = stored.size() / 2;
    Scramble(buffer.data(), m, site.storedTextMask);

    // The length byte reads back signed: 128 and more give nothing.
    const int length = static_cast<std::int8_t>(buffer[0]);
    if (length < 0 || static_cast<std::size_t>(length) >= stored.size()) return {};
    return WellFormed(std::string_view(reinterpret_cast<const char*>(buffer.data()) + 1,
                                       static_cast<std::size_t>(length)));
}

std::string HashPassword(std::string_view password, const SiteSettings& site) {
    std::string salted;
    salted.reserve(site.passwordSaltPrefix.size() + password.size() + site.passwordSaltSuffix.size());
    salted.append(site.passwordSaltPrefix).append(password).append(site.passwordSaltSuffix);
    return CMD5().HashText(salted);
}

std::string BuildKeyText(std::string_view text) { return CMD5().HashText(text).substr(0, 16); }

}  // namespace quillet
