#pragma once
// Hands an address or a file to the desktop's own program for it (browser, picture viewer).

#include <string>

namespace quillet::platform {

// "xdg-open target", started with an argument vector and not waited for (Windows: the shell's
// "open" verb); false when it could not be started.
[[nodiscard]] bool OpenWithDesktop(const std::string& target);

}  // namespace quillet::platform
