#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace quillet::platform {

struct HiddenTyping::Saved {
    termios settings;
};

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

HiddenTyping::HiddenTyping() {
    termios current{};
    if (!StandardInputIsTerminal() || ::tcgetattr(STDIN_FILENO, &current) != 0) return;
    termios hidden = current;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ECHONL;  // the Enter still moves to the next line
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) != 0) return;
    saved_ = std::make_unique<Saved>(Saved{current});
}

HiddenTyping::~HiddenTyping() {
    if (saved_ == nullptr) return;
    (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->settings);
}

}  // namespace quillet::platform
