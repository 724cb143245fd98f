#pragma once
// The few texts of the tray client that the message table has no slot for, in its language.

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::shell {

enum class ShellText {
    SynchroniseNow,  // the tray menu item that triggers every project at once
    Synchronising,   // the tooltip while a session runs
    ConfirmDeletions,  // the tray menu item shown while a guard holds deletions
    PauseSynchronisation,  // the tray menu item that pauses every project
    Resume,                // the same item while every project is paused
    Paused,                // the tooltip while every project is paused
};

[[nodiscard]] std::string TextOf(const MessageTable& messages, ShellText text);

}  // namespace quillet::shell
