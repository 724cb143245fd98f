#include "platform/terminal.h"

#include <windows.h>

namespace quillet::platform {

struct HiddenTyping::Saved {
    DWORD mode;
};

namespace {

HANDLE Input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

}  // namespace

bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(Input(), &mode) != 0;
}

HiddenTyping::HiddenTyping() {
    DWORD current = 0;
    if (!::GetConsoleMode(Input(), &current)) return;
    if (!::SetConsoleMode(Input(), current & ~static_cast<DWORD>(ENABLE_ECHO_INPUT))) return;
    saved_ = std::make_unique<Saved>(Saved{current});
}

HiddenTyping::~HiddenTyping() {
    if (saved_ == nullptr) return;
    (void)::SetConsoleMode(Input(), saved_->mode);
}

}  // namespace quillet::platform
