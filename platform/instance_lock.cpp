#include "platform/instance_lock.h"

namespace quillet::platform {

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::string& path) {
    File file;
    // ReadWrite needs an existing file; Append creates it without touching what is there.
    if (!file.Open(path, FileMode::Append) || !file.TryLockExclusive()) return nullptr;
    return std::unique_ptr<InstanceLock>(new InstanceLock(std::move(file)));
}

}  // namespace quillet::platform
