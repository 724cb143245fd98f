#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace quillet::platform {

std::optional<DiskSpace> DiskSpaceOf(const std::string& path) {
    struct statvfs s {};
    if (::statvfs(path.c_str(), &s) != 0) return std::nullopt;
    DiskSpace d;
    d.totalBytes = static_cast<std::int64_t>(s.f_blocks) * static_cast<std::int64_t>(s.f_frsize);
    d.freeBytes = static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
    d.namesLeft = s.f_files == 0 || s.f_favail > 0;
    return d;
}

}  // namespace quillet::platform
