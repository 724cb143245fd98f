#pragma once
// The rule for project and user names, which are folder names on the server and login texts:
// 1 to 64 bytes of UTF-8, no separators, no control characters, not beginning with ".", not the
// reserved "RootFolder".

#include <string>

namespace quillet {

[[nodiscard]] bool IsValidName(const std::string& name);

}  // namespace quillet
