#include "platform/ui_language.h"

#include "platform/environment.h"

#include <windows.h>

namespace quillet::platform {

std::uint16_t UserDefaultUiLanguage() {
    // A locale set for this process (tests, a user's choice) counts first, as on Linux.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = GetEnv(name);
        if (value && !value->empty()) return LanguageIdFromLocale(*value);
    }
    return static_cast<std::uint16_t>(::GetUserDefaultUILanguage());
}

}  // namespace quillet::platform
