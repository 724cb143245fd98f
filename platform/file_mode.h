#pragma once
// Access rights of files, for replacing a file by a new one without widening who may read it.
// On Windows the bits stand for access lists: none for group and others is a list for the owner
// alone, anything wider the folder's inherited list; no owner write bit is the read-only attribute.

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform {

// Gives `to` the permission bits of `from`; false when either cannot be reached.
[[nodiscard]] bool CopyPermissions(const std::string& from, const std::string& to);
// The permission bits (07777) of a file or folder; nullopt when it cannot be reached.
[[nodiscard]] std::optional<unsigned> PermissionsOf(const std::string& path);
// Sets the permission bits of a file or folder.
[[nodiscard]] bool SetPermissions(const std::string& path, unsigned bits);

// Replaces the file at path by one holding bytes, readable by this user only: written to a new
// file beside it (created exclusively, mode 0600), synced and renamed over it. On any failure the
// new file is removed and an old file at path stays as it was, and LastSystemError() tells why.
[[nodiscard]] bool WritePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace quillet::platform
