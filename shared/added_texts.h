#pragma once
// The constant texts of the added slots (shared/added_slots.h), one array per language, indexed by
// slot minus kAddedSlotBase. Internal to the message table.

#include <span>

#include "shared/added_slots.h"

namespace quillet {

inline constexpr int kAddedSlots = added_slot::kAddedSlotEnd - added_slot::kAddedSlotBase;

[[nodiscard]] std::span<const char* const, kAddedSlots> EnglishAddedTexts();
[[nodiscard]] std::span<const char* const, kAddedSlots> GermanAddedTexts();

}  // namespace quillet
