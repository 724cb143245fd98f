#pragma once
// Access rights of files, for replacing a file by a new one without widening who may read it.

#include <optional>
#include <string>

namespace quillet::platform {

// Gives `to` the permission bits of `from`; false when either cannot be reached.
[[nodiscard]] bool CopyPermissions(const std::string& from, const std::string& to);
// The permission bits (07777) of a file or folder; nullopt when it cannot be reached.
[[nodiscard]] std::optional<unsigned> PermissionsOf(const std::string& path);
// Sets the permission bits of a file or folder.
[[nodiscard]] bool SetPermissions(const std::string& path, unsigned bits);

}  // namespace quillet::platform
