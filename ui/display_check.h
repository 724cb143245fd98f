#pragma once
// Whether a window can open at all. Without a display Qt aborts with a message about platform
// plugins that says nothing to a user; the programs with windows check first and end with one
// line instead.

namespace quillet::ui {

inline constexpr int kExitNoDisplay = 2;

// true when QT_QPA_PLATFORM names a platform (offscreen, vnc …) or DISPLAY or WAYLAND_DISPLAY is
// set.
[[nodiscard]] bool DisplayAvailable();
// Writes "PROGRAM: TEXT" to standard error, TEXT being message slot `slot` in the user's
// language, and returns kExitNoDisplay.
[[nodiscard]] int ReportNoDisplay(const char* program, int slot);

}  // namespace quillet::ui
