#pragma once
// The downloaded "serverlogs.zip" put where the administrator asked for it.

#include <string>

namespace quillet::remote {

// Moves the archive at from to the path to, replacing a file there; across file systems by a
// copy. false leaves from in place.
[[nodiscard]] bool MoveLogsArchive(const std::string& from, const std::string& to);

}  // namespace quillet::remote
