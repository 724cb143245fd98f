#pragma once
// A joinable thread with a small, fixed stack, for servers that keep one thread per idle
// connection. Joins in its destructor.

#include <cstddef>
#include <functional>
#include <memory>

namespace quillet::platform {

class SmallThread {
public:
    SmallThread();
    ~SmallThread();
    SmallThread(const SmallThread&) = delete;
    SmallThread& operator=(const SmallThread&) = delete;

    // Starts body on a thread with stackBytes of stack (raised to the system minimum, and
    // enlarged under AddressSanitizer, whose frames are bigger). false when no thread could start.
    [[nodiscard]] bool Start(std::function<void()> body, std::size_t stackBytes);
    [[nodiscard]] bool Running() const { return started_; }
    void Join();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    bool started_ = false;
};

}  // namespace quillet::platform
