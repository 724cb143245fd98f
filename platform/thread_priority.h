#pragma once
// The priority of the calling thread.

namespace quillet::platform {

// Lowers the calling thread to the lowest scheduling priority; false when that is refused.
[[nodiscard]] bool LowerThreadPriority();

}  // namespace quillet::platform
