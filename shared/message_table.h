#pragma once
// The bilingual message table: 447 numbered texts, filled once at start in German or English, and
// the added texts from added_slot::kAddedSlotBase on (shared/added_slots.h).
// Read-only after LoadMessageTable, so any thread may read it without a lock.

#include <array>
#include <cstdint>
#include <string>

#include "shared/added_slots.h"

namespace quillet {

struct SiteSettings;

inline constexpr int kMessageSlots = 448;

enum class Language { English, German };

// The language rule: German for exactly 0x0407, 0x0807, 0x0C07, 0x1007, 0x042E, 0x082E, 0x0147.
[[nodiscard]] Language LanguageForUiId(std::uint16_t uiLanguageId);

class MessageTable {
public:
    // Slot 0 is "EN" or "DE". Slots in neither range give an empty text.
    [[nodiscard]] const std::string& operator[](int slot) const;
    [[nodiscard]] Language GetLanguage() const { return language_; }
    // printf-style use of the slots that hold placeholders (40, 194, 435).
    [[nodiscard]] std::string Format(int slot, ...) const;

private:
    friend void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId);
    friend void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId,
                                 const SiteSettings& site);
    std::array<std::string, kMessageSlots> slots_{};
    std::array<std::string, added_slot::kAddedSlotEnd - added_slot::kAddedSlotBase> added_{};
    Language language_ = Language::English;
};

// Fills every slot in the language the id chooses.
void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId);
// The same, with the vendor's web site (slot 51) and support address (slot 173) of this site's
// settings in place of the built-in ones.
void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId, const SiteSettings& site);
// The text of one slot in one language (the constant data the table is filled from).
[[nodiscard]] const char* MessageText(Language language, int slot);

}  // namespace quillet
