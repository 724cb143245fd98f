#pragma once
// The terminal on standard input, for programs that ask a person for secrets.

#include <memory>

namespace quillet::platform {

[[nodiscard]] bool StandardInputIsTerminal();

// While it lives, what is typed on the terminal of standard input is not shown; the previous
// setting comes back on destruction. Does nothing when standard input is not a terminal.
class HiddenTyping {
public:
    HiddenTyping();
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;  // null when nothing was changed
};

}  // namespace quillet::platform
