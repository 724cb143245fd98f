#pragma once
// The events through which a Windows process receives the requests that arrive as signals on
// Linux: set by the console (Ctrl-C, closing the window, logging off) and by other processes
// that open them by this process's id (ChildProcess::Send, the service control scripts).

#include "platform/windows/win_text.h"

namespace quillet::platform::windows {

// Creates (or opens) this process's event for the request: auto-reset, so that each request is
// read once. null on failure. The caller owns the handle.
[[nodiscard]] HANDLE OwnRequestEvent(Request request);
// Lets a Ctrl-C or Ctrl-Break, a closed console window, a log-off or shutdown set this process's
// stop event instead of ending it. Once is enough; later calls change nothing.
void RouteConsoleStopToEvent();

}  // namespace quillet::platform::windows
