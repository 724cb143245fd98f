#include "shared/message_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "shared/site_settings.h"

namespace quillet {
namespace {

constexpr Language kLanguages[] = {Language::English, Language::German};

MessageTable LoadedTable(std::uint16_t uiLanguageId) {
    MessageTable table;
    LoadMessageTable(table, uiLanguageId);
    return table;
}

std::vector<std::string> Placeholders(const std::string& text) {
    static const std::regex kPlaceholder("%[-+ #0-9.]*[a-zA-Z%]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
         it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

// UTF-16 code units of a UTF-8 text: one per lead byte, two for a four-byte sequence.
std::size_t Utf16Units(const std::string& utf8) {
    std::size_t units = 0;
    for (const unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

struct LanguageCase {
    std::uint16_t uiLanguageId;
    Language language;
    const char* code;
    const char* slot26;
};

constexpr LanguageCase kLanguageCases[] = {
    {0x0407, Language::German, "DE", "Prozess"},   // German, Germany
    {0x0807, Language::German, "DE", "Prozess"},   // German, Switzerland
    {0x0C07, Language::German, "DE", "Prozess"},   // German, Austria
    {0x1007, Language::German, "DE", "Prozess"},   // German, Luxembourg
    {0x042E, Language::German, "DE", "Prozess"},   // Upper Sorbian
    {0x082E, Language::German, "DE", "Prozess"},   // Lower Sorbian
    {0x0147, Language::German, "DE", "Prozess"},   // the bare value, not a German sub-language
    {0x1407, Language::English, "EN", "Thread"},   // German, Liechtenstein is not in the list
    {0x0007, Language::English, "EN", "Thread"},   // German without sub-language
    {0x0409, Language::English, "EN", "Thread"},   // English, United States
    {0x0809, Language::English, "EN", "Thread"},   // English, United Kingdom
    {0x040C, Language::English, "EN", "Thread"},   // French
    {0x0000, Language::English, "EN", "Thread"},
    {0xFFFF, Language::English, "EN", "Thread"},
};

TEST(MessageTableTest, LanguageFollowsTheWholeUiLanguageId) {
    for (const auto& c : kLanguageCases) {
        SCOPED_TRACE(testing::Message() << "ui language 0x" << std::hex << c.uiLanguageId);
        EXPECT_EQ(LanguageForUiId(c.uiLanguageId), c.language);
        const MessageTable table = LoadedTable(c.uiLanguageId);
        EXPECT_EQ(table.GetLanguage(), c.language);
        EXPECT_EQ(table[0], c.code);
        EXPECT_EQ(table[26], c.slot26);
    }
}

TEST(MessageTableTest, LoadingCopiesEverySlotOfTheChosenLanguageOverAnEarlierLoad) {
    MessageTable table;
    LoadMessageTable(table, 0x0407);
    LoadMessageTable(table, 0x0809);
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        EXPECT_EQ(table[slot], MessageText(Language::English, slot)) << "slot " << slot;
    }
    LoadMessageTable(table, 0x0C07);
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        EXPECT_EQ(table[slot], MessageText(Language::German, slot)) << "slot " << slot;
    }
}

TEST(MessageTableTest, AddedTextsStandInBothLanguagesWithoutPlaceholders) {
    const MessageTable english = LoadedTable(0x0409), german = LoadedTable(0x0407);
    for (int slot = added_slot::kAddedSlotBase; slot < added_slot::kAddedSlotEnd; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(english[slot].empty());
        EXPECT_FALSE(german[slot].empty());
        EXPECT_EQ(english[slot], MessageText(Language::English, slot));
        EXPECT_EQ(german[slot], MessageText(Language::German, slot));
        EXPECT_EQ(english[slot].find('%'), std::string::npos);
        EXPECT_EQ(german[slot].find('%'), std::string::npos);
    }
    // The ends of the added range are empty, as every slot outside both ranges.
    EXPECT_EQ(english[added_slot::kAddedSlotBase - 1], "");
    EXPECT_EQ(english[added_slot::kAddedSlotEnd], "");
    EXPECT_EQ(german[added_slot::kConnectionRefused], "Verbindung abgelehnt");
}

TEST(MessageTableTest, SlotsOutsideTheTableGiveAnEmptyText) {
    const MessageTable table = LoadedTable(0x0409);
    for (const int slot : {-1, kMessageSlots, 100000}) {
        EXPECT_EQ(table[slot], "");
        EXPECT_EQ(table.Format(slot, 1, 2, 3), "");
        EXPECT_STREQ(MessageText(Language::German, slot), "");
    }
}

struct FormatCase {
    std::uint16_t uiLanguageId;
    const char* expected;
};

TEST(MessageTableTest, TemperatureSlotFormatsItsValue) {
    const FormatCase cases[] = {
        {0x0409, "Current server temperature = 57 °C"},
        {0x0407, "Aktuelle Server-Temperatur = 57 °C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadedTable(c.uiLanguageId).Format(40, 57), c.expected);
    }
}

TEST(MessageTableTest, TransmissionSlotFormatsCountsAndUpperCaseHexId) {
    const FormatCase cases[] = {
        {0x0409, "Failed to transmit data. Only 100 of 4096 bytes transmitted, ID = 0A"},
        {0x0407, "Datenübertragung fehlgeschlagen. Nur 100 von 4096 Bytes übertragen, ID = 0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadedTable(c.uiLanguageId).Format(194, 100, 4096, 0x0A), c.expected);
    }
}

TEST(MessageTableTest, WelcomeSlotKeepsALongUserNameWhole) {
    const std::string name(5000, 'x');
    for (const std::uint16_t id : std::initializer_list<std::uint16_t>{0x0409, 0x0407}) {
        const MessageTable table = LoadedTable(id);
        const std::string text = table.Format(435, name.c_str());
        EXPECT_EQ(text.size(), table[435].size() - 2 + name.size());
        EXPECT_NE(text.find(name + "!\n"), std::string::npos);
    }
}

TEST(MessageTableTest, PlainSlotIsNotTreatedAsAFormat) {
    const MessageTable table = LoadedTable(0x0409);
    EXPECT_EQ(table.Format(110, 42), "Generate");
    EXPECT_EQ(table.Format(253), "Connected to relay service on thread ");
}

struct ExactCase {
    Language language;
    int slot;
    const char* text;
};

TEST(MessageTableTest, TextsReadExactlyAsListed) {
    const ExactCase cases[] = {
        {Language::English, 1, "Quillet"},
        {Language::German, 1, "Quillet"},
        {Language::English, 32, "Cabel"},
        {Language::English, 53,
         "The RasPi server will reboot now.\nPlease wait approx. 1 minute, then click 'OK'."},
        {Language::English, 110, "Generate"},
        {Language::English, 253, "Connected to relay service on thread "},
        {Language::English, 254, "relay service closed on thread "},
        {Language::English, 312, "emperature monitoring of server starting, failed to set priority"},
        {Language::English, 437,
         "WiFi configuration file created.\n\n(1)Plug the USB stick into your RasPi.\n(2)Switch on "
         "the RasPi.\n(3)Wait 3 minutes.\n(4)Then click 'OK'."},
        {Language::English, 438, "Password generator"},
        {Language::English, 439, "Enter password:"},
        {Language::English, 440, "Password hash for server (server remote and user login):"},
        {Language::English, 441, "Encrypted password for client (user login) and server (GlobalKey):"},
        {Language::English, 446, "server logs downloaded as 'serverlogs.zip'"},
        {Language::German, 0, "DE"},
        {Language::German, 26, "Prozess"},
        {Language::German, 141, "Kann nicht hinzufügen: Client"},
        {Language::German, 180, "Kein RasPi Server gefunden!\nRasPi Server neu starten!"},
        {Language::German, 252, "Relais-Server"},
        {Language::German, 428,
         "Es wird erneut die Konfigurations-Datei benötigt, die beim Setup des RasPi-Servers "
         "erzeugt wurde.\nDiese Datei wird mit dem neuen Passwort aktualisiert!"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(MessageText(c.language, c.slot), c.text) << "slot " << c.slot;
    }
}

TEST(MessageTableTest, RelayThreadRowsEndInABlankInBothLanguages) {
    for (const Language language : kLanguages) {
        for (const int slot : {253, 254}) {
            const std::string text = MessageText(language, slot);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), ' ') << "slot " << slot;
            EXPECT_NE(text[text.size() - 2], ' ') << "slot " << slot;
        }
    }
}

TEST(MessageTableTest, UnusedSlotsAreTheSameInBothLanguages) {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        const std::string english = MessageText(Language::English, slot);
        const std::string german = MessageText(Language::German, slot);
        EXPECT_EQ(english.empty(), german.empty()) << "slot " << slot;
    }
    // Numbers the list skips, next to numbers it fills.
    for (const int slot : {43, 49, 54, 66, 188, 259, 434}) {
        EXPECT_STREQ(MessageText(Language::English, slot), "") << "slot " << slot;
    }
    for (const int slot : {42, 50, 67, 189, 258, 433, 435}) {
        EXPECT_STRNE(MessageText(Language::English, slot), "") << "slot " << slot;
    }
}

TEST(MessageTableTest, GermanRowsKeepTheEnglishPlaceholdersAndLineFeeds) {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        const std::string english = MessageText(Language::English, slot);
        const std::string german = MessageText(Language::German, slot);
        EXPECT_EQ(Placeholders(english), Placeholders(german)) << "slot " << slot;
        EXPECT_EQ(std::count(english.begin(), english.end(), '\n'),
                  std::count(german.begin(), german.end(), '\n'))
            << "slot " << slot;
    }
    EXPECT_EQ(Placeholders(MessageText(Language::English, 40)), std::vector<std::string>{"%d"});
    EXPECT_EQ(Placeholders(MessageText(Language::English, 194)),
              (std::vector<std::string>{"%d", "%d", "%02X"}));
    EXPECT_EQ(Placeholders(MessageText(Language::English, 435)), std::vector<std::string>{"%s"});
}

TEST(MessageTableTest, OnlyTheFormatSlotsHoldAPercentSign) {
    for (const Language language : kLanguages) {
        for (int slot = 0; slot < kMessageSlots; ++slot) {
            if (slot == 40 || slot == 194 || slot == 435) {
                continue;
            }
            EXPECT_EQ(std::string(MessageText(language, slot)).find('%'), std::string::npos)
                << "slot " << slot;
        }
    }
}

TEST(MessageTableTest, EveryTextFitsItsFourHundredUnitSlot) {
    for (const Language language : kLanguages) {
        std::size_t longest = 0;
        for (int slot = 0; slot < kMessageSlots; ++slot) {
            longest = std::max(longest, Utf16Units(MessageText(language, slot)));
        }
        EXPECT_LT(longest, 400u);
        EXPECT_GT(longest, 100u);  // the long setup texts are really there
    }
}

TEST(MessageTableTest, VendorAddressesMatchTheBuiltInSiteSettings) {
    const SiteSettings site = SiteSettings::BuiltIn();
    for (const Language language : kLanguages) {
        const std::string download = MessageText(language, 51);
        const std::string support = MessageText(language, 173);
        EXPECT_TRUE(download.ends_with(" " + site.vendorWebsite + "/")) << download;
        EXPECT_TRUE(support.ends_with("\n\nsupport@" + site.vendorDomain)) << support;
        EXPECT_TRUE(std::string(MessageText(language, 217)).starts_with("https://"));
    }
    EXPECT_STRNE(MessageText(Language::English, 217), MessageText(Language::German, 217));
}

TEST(MessageTableTest, SiteSettingsReplaceTheVendorAddresses) {
    SiteSettings site = SiteSettings::BuiltIn();
    site.vendorWebsite = "https://files.example.org";
    site.vendorDomain = "example.org";
    MessageTable table;
    LoadMessageTable(table, 0x0407, site);
    EXPECT_TRUE(table[51].ends_with(" https://files.example.org/")) << table[51];
    EXPECT_TRUE(table[173].ends_with("\n\nsupport@example.org")) << table[173];
    EXPECT_EQ(table[0], "DE");
}

}  // namespace
}  // namespace quillet
