#include "platform/file_mode.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/random.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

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

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
    std::uint8_t r[4];
    FillRandom(r, sizeof r);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%02x%02x%02x%02x~", r[0], r[1], r[2], r[3]);
    const std::string temp = path + suffix;
    File file;
    if (!file.Open(temp, FileMode::CreatePrivate)) return false;
    bool ok = file.Write(bytes.data(), bytes.size()) && file.Sync();
    file.Close();
    ok = ok && RenameReplace(temp, path);
    if (!ok) {
        // The cleanup must not hide why the write failed.
        const int error = errno;
        (void)RemoveFile(temp);
        errno = error;
    }
    return ok;
}

}  // namespace quillet::platform
