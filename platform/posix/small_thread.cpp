#include "platform/small_thread.h"

#include <pthread.h>

#include <algorithm>
#include <climits>

namespace quillet::platform {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLET_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLET_ASAN 1
#endif

#ifdef QUILLET_ASAN
constexpr std::size_t kStackFactor = 4;
#else
constexpr std::size_t kStackFactor = 1;
#endif

void* Trampoline(void* argument) {
    auto* body = static_cast<std::function<void()>*>(argument);
    (*body)();
    return nullptr;
}

}  // namespace

struct SmallThread::Handle {
    pthread_t thread{};
    std::function<void()> body;
};

SmallThread::SmallThread() = default;
SmallThread::~SmallThread() { Join(); }

bool SmallThread::Start(std::function<void()> body, std::size_t stackBytes) {
    if (started_) return false;
    auto handle = std::make_unique<Handle>();
    handle->body = std::move(body);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const std::size_t stack = std::max<std::size_t>(stackBytes * kStackFactor, PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, stack);
    const int rc = pthread_create(&handle->thread, &attributes, Trampoline, &handle->body);
    pthread_attr_destroy(&attributes);
    if (rc != 0) return false;
    handle_ = std::move(handle);
    started_ = true;
    return true;
}

void SmallThread::Join() {
    if (!started_) return;
    pthread_join(handle_->thread, nullptr);
    started_ = false;
    handle_.reset();
}

}  // namespace quillet::platform
