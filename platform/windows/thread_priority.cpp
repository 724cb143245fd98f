#include "platform/thread_priority.h"

#include <windows.h>

namespace quillet::platform {

bool LowerThreadPriority() { return ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE); }

}  // namespace quillet::platform
