#include "client/shell/shell_texts.h"

#include "shared/message_table.h"

namespace quillet::shell {

std::string TextOf(const MessageTable& messages, ShellText text) {
    const bool german = messages.GetLanguage() == Language::German;
    switch (text) {
        case ShellText::SynchroniseNow: return german ? "Jetzt synchronisieren" : "Synchronise now";
        case ShellText::Synchronising: return german ? "Synchronisiere" : "Synchronising";
    }
    return {};
}

}  // namespace quillet::shell
