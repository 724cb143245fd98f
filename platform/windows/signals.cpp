#include "platform/signals.h"

#include "platform/windows/request_events.h"

namespace quillet::platform {

using windows::Request;

// The events live as long as the process: the handles made here are never closed, so that a
// request set before the wait begins is kept for it.

void BlockTerminationSignals() {
    (void)windows::OwnRequestEvent(Request::Stop);
    windows::RouteConsoleStopToEvent();
}

void WaitForTermination() {
    HANDLE stop = windows::OwnRequestEvent(Request::Stop);
    if (stop == nullptr) return;
    ::WaitForSingleObject(stop, INFINITE);
    ::CloseHandle(stop);
}

bool TakePendingTermination() {
    HANDLE stop = windows::OwnRequestEvent(Request::Stop);
    if (stop == nullptr) return false;
    const bool pending = ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
    ::CloseHandle(stop);
    return pending;
}

void BlockServiceSignals() {
    (void)windows::OwnRequestEvent(Request::Reload);
    BlockTerminationSignals();
}

ServiceSignal WaitForServiceSignal() {
    const HANDLE events[2] = {windows::OwnRequestEvent(Request::Stop), windows::OwnRequestEvent(Request::Reload)};
    ServiceSignal result = ServiceSignal::Terminate;
    if (events[0] != nullptr && events[1] != nullptr &&
        ::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        result = ServiceSignal::Reload;
    windows::CloseIfValid(events[0]);
    windows::CloseIfValid(events[1]);
    return result;
}

}  // namespace quillet::platform
