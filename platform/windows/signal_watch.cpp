#include "platform/signal_watch.h"

#include "platform/windows/request_events.h"

namespace quillet::platform {

using windows::Request;

struct SignalWatch::Handles {
    HANDLE stop;
    HANDLE syncNow;
    HANDLE wake;  // manual reset: once interrupted, every later wait ends at once
    ~Handles() {
        windows::CloseIfValid(stop);
        windows::CloseIfValid(syncNow);
        windows::CloseIfValid(wake);
    }
};

SignalWatch::SignalWatch(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

SignalWatch::~SignalWatch() = default;

int SignalWatch::Descriptor() const { return -1; }

std::unique_ptr<SignalWatch> SignalWatch::Create() {
    auto handles = std::unique_ptr<Handles>(new Handles{windows::OwnRequestEvent(Request::Stop),
                                                        windows::OwnRequestEvent(Request::SyncNow),
                                                        ::CreateEventW(nullptr, TRUE, FALSE, nullptr)});
    if (handles->stop == nullptr || handles->syncNow == nullptr || handles->wake == nullptr) return nullptr;
    windows::RouteConsoleStopToEvent();
    return std::unique_ptr<SignalWatch>(new SignalWatch(std::move(handles)));
}

void SignalWatch::Interrupt() { ::SetEvent(handles_->wake); }

ProcessSignal SignalWatch::Wait(int timeoutMs) {
    // The wake event first: an interrupted watch reports nothing else.
    const HANDLE events[3] = {handles_->wake, handles_->stop, handles_->syncNow};
    const DWORD r = ::WaitForMultipleObjects(3, events, FALSE, timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs));
    if (r == WAIT_OBJECT_0 + 1) return ProcessSignal::Terminate;
    if (r == WAIT_OBJECT_0 + 2) return ProcessSignal::SyncNow;
    return ProcessSignal::None;
}

}  // namespace quillet::platform
