#pragma once
// The update check's source: the body text of the vendor web service's answer (WebGetBody over
// HTTPS, at the site settings' web-service address).

#include "client/maintenance/update_check.h"

namespace quillet {
struct SiteSettings;
}

namespace quillet::maintenance {

// site must outlive the function.
[[nodiscard]] WebBodyFetch VendorWebFetch(const SiteSettings& site);

}  // namespace quillet::maintenance
