#pragma once
// Every main dialog's title: "%s - %s" from the product name (slot 1) and a slot of its own.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::ui {

inline constexpr int kProductNameSlot = 1;

[[nodiscard]] std::string MainDialogTitle(const MessageTable& messages, int titleSlot);

}  // namespace quillet::ui
