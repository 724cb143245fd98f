#include "platform/ui_language.h"

#include "platform/environment.h"

namespace quillet::platform {

std::uint16_t UserDefaultUiLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = GetEnv(name);
        if (value && !value->empty()) return LanguageIdFromLocale(*value);
    }
    return kLanguageEnglishUs;
}

}  // namespace quillet::platform
