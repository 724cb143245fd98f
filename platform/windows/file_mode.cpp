#include "platform/file_mode.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/windows/owner_only.h"
#include "platform/windows/win_text.h"

#include <cstdio>

// Windows has access lists, not mode bits. The bits map onto the two lists this program uses:
// no rights for group and others (0600, 0700) is the owner-only list, anything wider is the list
// inherited from the folder; a mode without the owner's write bit is the read-only attribute.

namespace quillet::platform {

std::optional<unsigned> PermissionsOf(const std::string& path) {
    const std::wstring w = windows::WidePath(path);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    bool ok = false;
    const windows::Access access = windows::AccessOf(w, ok);
    if (!ok) return std::nullopt;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    unsigned bits = access == windows::Access::OwnerOnly ? 0600u : 0644u;
    if (folder) bits |= access == windows::Access::OwnerOnly ? 0100u : 0111u;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !folder) bits &= ~0222u;
    return bits;
}

bool SetPermissions(const std::string& path, unsigned bits) {
    if (path.empty()) return false;
    const std::wstring w = windows::WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const windows::Access access = (bits & 077u) == 0 ? windows::Access::OwnerOnly : windows::Access::Inherited;
    if (!windows::SetAccess(w, access)) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    const DWORD wanted = (bits & 0200u) == 0 ? (attributes | FILE_ATTRIBUTE_READONLY)
                                             : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return wanted == attributes || ::SetFileAttributesW(w.c_str(), wanted);
}

bool CopyPermissions(const std::string& from, const std::string& to) {
    const auto bits = PermissionsOf(from);
    return bits && SetPermissions(to, *bits);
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
    if (!ok) (void)RemoveFile(temp);
    return ok;
}

}  // namespace quillet::platform
