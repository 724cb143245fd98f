#include "platform/ui_language.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

struct LocaleCase {
    const char* locale;
    std::uint16_t id;
};

TEST(UiLanguageTest, LocaleNamesMapToWindowsLanguageIds) {
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_CH.UTF-8", 0x0807}, {"de_AT", 0x0C07},
        {"de_LU.UTF-8@euro", 0x1007}, {"de_LI.UTF-8", 0x1407}, {"hsb_DE.UTF-8", 0x042E},
        {"dsb_DE.UTF-8", 0x082E}, {"en_US.UTF-8", 0x0409}, {"en_GB.UTF-8", 0x0809},
        {"fr_FR.UTF-8", 0x040C}, {"C", 0x0409}, {"POSIX", 0x0409}, {"C.UTF-8", 0x0409},
        {"", 0x0409}, {"xx_YY", 0x0409}, {"de", 0x0407}, {"de_XX.UTF-8", 0x0407},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageIdFromLocale(c.locale), c.id) << c.locale;
}

TEST(UiLanguageTest, FirstSetVariableWinsInPosixOrder) {
    test::SetEnvironment("LC_ALL", "");
    test::SetEnvironment("LC_MESSAGES", "de_CH.UTF-8");
    test::SetEnvironment("LANG", "en_GB.UTF-8");
    EXPECT_EQ(UserDefaultUiLanguage(), 0x0807);
    test::SetEnvironment("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(UserDefaultUiLanguage(), 0x040C);
    test::UnsetEnvironment("LC_ALL");
    test::UnsetEnvironment("LC_MESSAGES");
    EXPECT_EQ(UserDefaultUiLanguage(), 0x0809);
}

}  // namespace
}  // namespace quillet::platform
