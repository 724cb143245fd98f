#pragma once
// The scheduling priority of the calling thread.

namespace quillet::platform {

// Lowers the calling thread to the lowest priority; false when the system refused.
[[nodiscard]] bool LowerThreadPriority();

}  // namespace quillet::platform
