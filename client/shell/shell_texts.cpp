#include "client/shell/shell_texts.h"

#include "shared/message_table.h"

namespace quillet::shell {

std::string TextOf(const MessageTable& messages, ShellText text) {
    const bool german = messages.GetLanguage() == Language::German;
    switch (text) {
        case ShellText::SynchroniseNow: return german ? "Jetzt synchronisieren" : "Synchronise now";
        case ShellText::Synchronising: return german ? "Synchronisiere" : "Synchronising";
        case ShellText::ConfirmDeletions:
            return german ? "Angehaltene L\xC3\xB6schungen best\xC3\xA4tigen" : "Confirm held deletions";
        case ShellText::PauseSynchronisation: return german ? "Synchronisation anhalten" : "Pause synchronisation";
        case ShellText::Resume: return german ? "Fortsetzen" : "Resume";
        case ShellText::Paused: return german ? "Angehalten" : "Paused";
    }
    return {};
}

}  // namespace quillet::shell
