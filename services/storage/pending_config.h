#pragma once
// A configuration sent by the server-remote program waits beside the file as FILE.pending; it was
// checked when it came, and is checked again before it replaces the file (at start and reload).

#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::storage {

struct PendingConfig {
    enum class Outcome { None, Taken, Refused };
    Outcome outcome = Outcome::None;
    std::string message;  // for Taken and Refused: the line for the log
};

// Puts FILE.pending in place of FILE (the old one kept as FILE.previous), or sets a refused one
// aside as FILE.refused.
[[nodiscard]] PendingConfig TakePendingConfig(const std::string& path, const SiteSettings& site);

}  // namespace quillet::storage
