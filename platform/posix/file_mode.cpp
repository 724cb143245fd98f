#include "platform/file_mode.h"

#include <sys/stat.h>

namespace quillet::platform {

bool CopyPermissions(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return false;
    return ::chmod(to.c_str(), st.st_mode & 07777) == 0;
}

std::optional<unsigned> PermissionsOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<unsigned>(st.st_mode & 07777);
}

bool SetPermissions(const std::string& path, unsigned bits) {
    return !path.empty() && ::chmod(path.c_str(), static_cast<mode_t>(bits & 07777)) == 0;
}

}  // namespace quillet::platform
