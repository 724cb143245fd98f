#pragma once
// The single-instance lock of one base folder: an exclusive lock on a file that the operating
// system releases when the process ends, however it ends, so a crashed client never blocks the
// next start.

#include "platform/file.h"

#include <memory>
#include <string>

namespace quillet::platform {

class InstanceLock {
public:
    // Creates the file at path when missing and takes an exclusive lock on it without waiting.
    // nullptr when another process holds the lock or the file cannot be opened.
    [[nodiscard]] static std::unique_ptr<InstanceLock> TryAcquire(const std::string& path);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(File file) : file_(std::move(file)) {}
    File file_;  // the lock goes with the descriptor
};

}  // namespace quillet::platform
