#include "platform/disk_space.h"

#include "platform/windows/win_text.h"

namespace quillet::platform {

std::optional<DiskSpace> DiskSpaceOf(const std::string& path) {
    ULARGE_INTEGER available{}, total{};
    if (!::GetDiskFreeSpaceExW(windows::WidePath(path).c_str(), &available, &total, nullptr)) return std::nullopt;
    DiskSpace d;
    d.totalBytes = static_cast<std::int64_t>(total.QuadPart);
    d.freeBytes = static_cast<std::int64_t>(available.QuadPart);
    return d;
}

}  // namespace quillet::platform
