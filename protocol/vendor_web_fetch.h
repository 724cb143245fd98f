#pragma once
// The body text of the vendor web service's answer to a path (WebGetBody over HTTPS at the site
// settings' web-service address), as a function that lookups take, so that a test can hand them
// the answers of a real service of its own.

#include <functional>
#include <optional>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::protocol {

// Nothing when the request failed.
using WebBodyFetch = std::function<std::optional<std::string>(const std::string& path)>;

// site must outlive the function.
[[nodiscard]] WebBodyFetch VendorWebFetch(const SiteSettings& site);

}  // namespace quillet::protocol
