#pragma once
// The text a vendor web-service reply carries: the part between "<body>" and "</body>", trimmed
// of the line breaks, "</br>" marks and tabs the service pads it with. Pure functions.

#include <string>
#include <string_view>

namespace quillet::protocol {

// "" unless raw holds "<body>"; then everything after the first "<body>", cut before the first
// "</body>" that follows (to the end when there is none).
[[nodiscard]] std::string CutBody(std::string_view raw);
// Repeats passes that each remove one leading and one trailing CR LF pair, "</br>" and tab until
// a pass removes nothing, then removes white space at both ends.
[[nodiscard]] std::string TrimBody(std::string text);
// CutBody, then TrimBody.
[[nodiscard]] std::string BodyText(std::string_view raw);

}  // namespace quillet::protocol
