#pragma once
// CheckForUpdate: once per start, the vendor web service is asked for the published client
// version; a newer one than ours is worth a warning line that is always shown.

#include "shared/version.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {
class MessageTable;
}

namespace quillet::maintenance {

// Our own version as the integer the comparison uses (621 for 6.21).
inline constexpr int kClientVersionNumber = kProgramVersionNumber;
inline constexpr char kAppVersionPath[] = "/helper/getappversion.php";

// The body text of the vendor web service's answer to a path, or nothing when the request failed.
using WebBodyFetch = std::function<std::optional<std::string>(const std::string& path)>;

// The number the answer begins with: leading white space, digits, one decimal point and digits.
// Text that does not begin with a number reads as 0.
[[nodiscard]] double ReadVersionNumber(std::string_view answer);
// The published number rounded to two decimals is greater than our own version.
[[nodiscard]] bool IsNewerVersion(std::string_view answer);

// Asks through fetch (an empty fetch or a failed request ends the check silently) and gives back
// the notice "New version available! Download at ..." when the published version is newer.
[[nodiscard]] std::optional<std::string> CheckForUpdate(const WebBodyFetch& fetch, const MessageTable& messages);

}  // namespace quillet::maintenance
