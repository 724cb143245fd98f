#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillet::platform {

bool LowerThreadPriority() {
    // On Linux the nice value belongs to the thread when addressed by its thread id.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, tid, 19) == 0;
}

}  // namespace quillet::platform
