#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillet::platform {

FileLock::Attempt FileLock::TryTake(const std::string& path, Kind kind) {
    Attempt attempt;
    if (path.empty()) return attempt;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return attempt;
    int result;
    do {
        result = ::flock(fd, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        attempt.heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return attempt;
    }
    attempt.lock.reset(new FileLock(fd));
    return attempt;
}

FileLock::~FileLock() { ::close(static_cast<int>(fd_)); }

}  // namespace quillet::platform
