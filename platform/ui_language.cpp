#include "platform/ui_language.h"

#include <array>
#include <string>

namespace quillet::platform {
namespace {

struct LocaleId {
    std::string_view name;  // language_TERRITORY, or a bare language for its main territory
    std::uint16_t id;
};

// Windows language identifiers of the locales a user is likely to run.
constexpr std::array<LocaleId, 30> kLocaleIds{{
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407}, {"de_BE", 0x0407}, {"de_IT", 0x0407}, {"de", 0x0407},
    {"hsb_DE", 0x042E}, {"hsb", 0x042E}, {"dsb_DE", 0x082E}, {"dsb", 0x082E},
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en", 0x0409},
    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr", 0x040C},
    {"it_IT", 0x0410}, {"es_ES", 0x0C0A}, {"nl_NL", 0x0413}, {"pl_PL", 0x0415},
    {"pt_BR", 0x0416}, {"fy_NL", 0x0462},
}};

}  // namespace

std::uint16_t LanguageIdFromLocale(std::string_view locale) {
    // Strip ".codeset" and "@modifier": "de_CH.UTF-8@euro" -> "de_CH".
    auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    if (locale.empty() || locale == "C" || locale == "POSIX") return kLanguageEnglishUs;
    for (const auto& entry : kLocaleIds)
        if (entry.name == locale) return entry.id;
    auto underscore = locale.find('_');
    if (underscore != std::string_view::npos) {
        std::string_view language = locale.substr(0, underscore);
        for (const auto& entry : kLocaleIds)
            if (entry.name == language) return entry.id;
    }
    return kLanguageEnglishUs;
}

}  // namespace quillet::platform
