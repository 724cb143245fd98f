#pragma once
// Program versions as the vendor web service publishes them ("6.21") and as they are compared:
// the integer part of (v + 0.005) x 100, so 6.21 is 621 and 6.215 is 622.

#include "shared/version.h"

#include <optional>
#include <string_view>

namespace quillet {

// The number the text begins with: leading white space, digits, one decimal point and digits.
// Text that does not begin with a number reads as 0.
[[nodiscard]] double ReadVersionNumber(std::string_view text);
// The comparison integer of a version number.
[[nodiscard]] int VersionCompareNumber(double version);
// The comparison integer of a published version; nothing unless the text (white space aside) is
// a plain number with at least one digit: an error page or an empty answer is no version.
[[nodiscard]] std::optional<int> PublishedVersionNumber(std::string_view text);

}  // namespace quillet
