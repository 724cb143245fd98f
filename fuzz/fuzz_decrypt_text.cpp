// DecryptText of arbitrary bytes taken as a stored text: it must never crash, read or write out of
// bounds, and must give well-formed UTF-8.

#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quillet::SiteSettings site = quillet::SiteSettings::BuiltIn();
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    const std::string text = quillet::DecryptText(stored, site);
    if (quillet::Utf16ToUtf8(quillet::Utf8ToUtf16(text)) != text) std::abort();
    // A record holds at most 127 text bytes, each of which may widen to a 3-byte U+FFFD.
    if (text.size() > 127 * 3) std::abort();
    // Whatever came out and fits a record that reads back is stored and read back unchanged.
    if (!text.empty() && text.size() <= 127 &&
        quillet::DecryptText(quillet::EncryptText(text, site), site) != text) std::abort();
    return 0;
}
