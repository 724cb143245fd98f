#pragma once
// A text of the client's own, beside the message table, in its two languages; the table's
// language picks one.

#include "shared/message_table.h"

namespace quillet::sync {

struct BilingualText {
    const char* english;
    const char* german;
    [[nodiscard]] const char* In(const MessageTable& messages) const {
        return messages.GetLanguage() == Language::German ? german : english;
    }
};

}  // namespace quillet::sync
