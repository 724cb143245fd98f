#include "client/app/client_texts.h"

#include "platform/ui_language.h"

#include <cstdio>

namespace quillet::app {

std::unique_ptr<ClientTexts> LoadClientTexts() {
    const SiteSettingsResult site = LoadSiteSettings();
    if (!site.ok()) {
        std::fprintf(stderr, "QuilletClient: site settings refused: %s\n", site.error.c_str());
        return nullptr;
    }
    auto texts = std::make_unique<ClientTexts>();
    texts->site = site.settings;
    LoadMessageTable(texts->messages, platform::UserDefaultUiLanguage(), texts->site);
    return texts;
}

}  // namespace quillet::app
