#include "ui/dialog_title.h"

#include "shared/message_table.h"

namespace quillet::ui {

std::string MainDialogTitle(const MessageTable& messages, int titleSlot) {
    return messages[kProductNameSlot] + " - " + messages[titleSlot];
}

}  // namespace quillet::ui
