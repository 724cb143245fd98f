#pragma once
// The constant texts the message table is filled from, one array per language, indexed by slot.
// Internal to the message table; everyone else goes through MessageText or MessageTable.

#include <span>

#include "shared/message_table.h"

namespace quillet {

[[nodiscard]] std::span<const char* const, kMessageSlots> EnglishMessageTexts();
[[nodiscard]] std::span<const char* const, kMessageSlots> GermanMessageTexts();

}  // namespace quillet
