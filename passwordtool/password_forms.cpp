#include "passwordtool/password_forms.h"

#include "shared/site_settings.h"
#include "shared/text_forms.h"

namespace quillet::hashwright {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string_view TrimPassword(std::string_view password) {
    const std::size_t first = password.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = password.find_last_not_of(kWhiteSpace);
    return password.substr(first, last - first + 1);
}

PasswordForms MakePasswordForms(std::string_view password, const SiteSettings& site) {
    const std::string_view trimmed = TrimPassword(password);
    return PasswordForms{HashPassword(trimmed, site), EncryptText(trimmed, site)};
}

std::optional<std::size_t> Utf16UnitsOfValidUtf8(std::string_view text) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < length) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(next)) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;  // overlong, beyond Unicode, or a surrogate
        }
        units += code >= 0x10000 ? 2 : 1;
        i += length;
    }
    return units;
}

}  // namespace quillet::hashwright
