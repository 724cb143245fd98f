#include "platform/windows/request_events.h"

namespace quillet::platform::windows {
namespace {

BOOL WINAPI OnConsoleEvent(DWORD) {
    // Every console event asks this process to stop. The handler holds no state: it opens the
    // event by name, so that no handle has to live in a global.
    HANDLE stop = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, RequestEventName(Request::Stop, ::GetCurrentProcessId()).c_str());
    if (stop == nullptr) return FALSE;  // nobody listens: the default action ends the process
    ::SetEvent(stop);
    ::CloseHandle(stop);
    return TRUE;
}

}  // namespace

HANDLE OwnRequestEvent(Request request) {
    return ::CreateEventW(nullptr, FALSE, FALSE, RequestEventName(request, ::GetCurrentProcessId()).c_str());
}

void RouteConsoleStopToEvent() {
    // Ctrl-C is ignored by a process started in a new process group until it is enabled again.
    (void)::SetConsoleCtrlHandler(nullptr, FALSE);
    (void)::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace quillet::platform::windows
