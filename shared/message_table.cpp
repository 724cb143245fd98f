#include "shared/message_table.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "shared/added_texts.h"
#include "shared/message_texts.h"
#include "shared/site_settings.h"

namespace quillet {
namespace {

// The whole identifier is compared, so German (Liechtenstein) 0x1407 stays English while the
// bare 0x0147 counts as German.
constexpr std::array<std::uint16_t, 7> kGermanUiIds = {0x0407, 0x0807, 0x0C07, 0x1007,
                                                      0x042E, 0x082E, 0x0147};

// Only these slots carry placeholders; every other slot is plain text and is never handed to
// vsnprintf, so a stray "%" in a text cannot read arguments that were not passed.
constexpr std::array<int, 3> kFormatSlots = {40, 194, 435};

bool InRange(int slot) { return slot >= 0 && slot < kMessageSlots; }
bool InAddedRange(int slot) { return slot >= added_slot::kAddedSlotBase && slot < added_slot::kAddedSlotEnd; }

}  // namespace

Language LanguageForUiId(std::uint16_t uiLanguageId) {
    return std::find(kGermanUiIds.begin(), kGermanUiIds.end(), uiLanguageId) != kGermanUiIds.end()
               ? Language::German
               : Language::English;
}

const char* MessageText(Language language, int slot) {
    if (InAddedRange(slot)) {
        const auto added = language == Language::German ? GermanAddedTexts() : EnglishAddedTexts();
        return added[static_cast<std::size_t>(slot - added_slot::kAddedSlotBase)];
    }
    if (!InRange(slot)) {
        return "";
    }
    const auto texts = language == Language::German ? GermanMessageTexts() : EnglishMessageTexts();
    return texts[static_cast<std::size_t>(slot)];
}

void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId) {
    table.language_ = LanguageForUiId(uiLanguageId);
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        table.slots_[static_cast<std::size_t>(slot)] = MessageText(table.language_, slot);
    }
    for (int slot = added_slot::kAddedSlotBase; slot < added_slot::kAddedSlotEnd; ++slot) {
        table.added_[static_cast<std::size_t>(slot - added_slot::kAddedSlotBase)] = MessageText(table.language_, slot);
    }
}

void LoadMessageTable(MessageTable& table, std::uint16_t uiLanguageId, const SiteSettings& site) {
    LoadMessageTable(table, uiLanguageId);
    const SiteSettings builtIn = SiteSettings::BuiltIn();
    // Both texts end in the address; only that tail changes.
    auto replaceTail = [&](int slot, const std::string& from, const std::string& to) {
        std::string& text = table.slots_[static_cast<std::size_t>(slot)];
        if (text.ends_with(from)) text.replace(text.size() - from.size(), from.size(), to);
    };
    replaceTail(51, builtIn.vendorWebsite + "/", site.vendorWebsite + "/");
    replaceTail(173, "support@" + builtIn.vendorDomain, "support@" + site.vendorDomain);
}

const std::string& MessageTable::operator[](int slot) const {
    static const std::string kEmpty;
    if (InAddedRange(slot)) return added_[static_cast<std::size_t>(slot - added_slot::kAddedSlotBase)];
    return InRange(slot) ? slots_[static_cast<std::size_t>(slot)] : kEmpty;
}

// The pattern is not a literal, but it can only be one of the three constant format texts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string MessageTable::Format(int slot, ...) const {
    const std::string& pattern = (*this)[slot];
    if (std::find(kFormatSlots.begin(), kFormatSlots.end(), slot) == kFormatSlots.end()) {
        return pattern;
    }
    va_list args;
    va_start(args, slot);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pattern.c_str(), measure);
    va_end(measure);
    std::string result;
    if (length > 0) {
        // Measured first, so the text is never cut; the terminator goes into the string's own
        // spare element.
        result.resize(static_cast<std::size_t>(length));
        std::vsnprintf(result.data(), result.size() + 1, pattern.c_str(), args);
    }
    va_end(args);
    return result;
}
#pragma GCC diagnostic pop

}  // namespace quillet
