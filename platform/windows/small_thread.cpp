#include "platform/small_thread.h"

#include <windows.h>

#include <process.h>

namespace quillet::platform {
namespace {

unsigned __stdcall Trampoline(void* argument) {
    auto* body = static_cast<std::function<void()>*>(argument);
    (*body)();
    return 0;
}

// The system rounds a reservation up to its allocation granularity (64 KiB).
constexpr std::size_t kMinimumStack = 64 * 1024;

}  // namespace

struct SmallThread::Handle {
    HANDLE thread = nullptr;
    std::function<void()> body;
};

SmallThread::SmallThread() = default;
SmallThread::~SmallThread() { Join(); }

bool SmallThread::Start(std::function<void()> body, std::size_t stackBytes) {
    if (started_) return false;
    auto handle = std::make_unique<Handle>();
    handle->body = std::move(body);
    const unsigned stack = static_cast<unsigned>(stackBytes < kMinimumStack ? kMinimumStack : stackBytes);
    // _beginthreadex rather than CreateThread: the C runtime sets up its per-thread state.
    const std::uintptr_t thread =
        ::_beginthreadex(nullptr, stack, Trampoline, &handle->body, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return false;
    handle->thread = reinterpret_cast<HANDLE>(thread);
    handle_ = std::move(handle);
    started_ = true;
    return true;
}

void SmallThread::Join() {
    if (!started_) return;
    ::WaitForSingleObject(handle_->thread, INFINITE);
    ::CloseHandle(handle_->thread);
    started_ = false;
    handle_.reset();
}

}  // namespace quillet::platform
