#pragma once
// Size and free space of the file system that holds a path.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::platform {

struct DiskSpace {
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;  // available to an unprivileged user
    // false when the file system counts its names (inodes) and has none left for a new file or
    // folder, whatever its free bytes.
    bool namesLeft = true;
};

[[nodiscard]] std::optional<DiskSpace> DiskSpaceOf(const std::string& path);

}  // namespace quillet::platform
