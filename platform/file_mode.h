#pragma once
// Access rights of files, for replacing a file by a new one without widening who may read it.

#include <string>

namespace quillet::platform {

// Gives `to` the permission bits of `from`; false when either cannot be reached.
[[nodiscard]] bool CopyPermissions(const std::string& from, const std::string& to);

}  // namespace quillet::platform
