#pragma once
// CheckForUpdate: once per start, the vendor web service is asked for the published client
// version; a newer one than ours is worth a warning line that is always shown.

#include "protocol/vendor_web_fetch.h"
#include "shared/version_number.h"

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

using protocol::WebBodyFetch;

using quillet::ReadVersionNumber;
// The published number rounded to two decimals is greater than our own version.
[[nodiscard]] bool IsNewerVersion(std::string_view answer);

// Asks through fetch (an empty fetch or a failed request ends the check silently) and gives back
// the notice "New version available! Download at ..." when the published version is newer.
[[nodiscard]] std::optional<std::string> CheckForUpdate(const WebBodyFetch& fetch, const MessageTable& messages);

}  // namespace quillet::maintenance
