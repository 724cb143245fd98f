#pragma once
// The system's own words for why a call failed, so that a message can name the cause ("Permission
// denied", "Read-only file system") instead of only the failure.

#include <string>

namespace quillet::platform {

// The error of the calling thread's last failed system call (errno). Read it at once after the
// call that failed: any later call may change it.
[[nodiscard]] int LastSystemError();
// The text of a system error number, as the system's own tools print it.
[[nodiscard]] std::string SystemErrorText(int error);

}  // namespace quillet::platform
