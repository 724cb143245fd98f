#include "protocol/vendor_web_fetch.h"

#include "protocol/web_client.h"
#include "shared/site_settings.h"

namespace quillet::protocol {

WebBodyFetch VendorWebFetch(const SiteSettings& site) {
    return [&site](const std::string& path) -> std::optional<std::string> {
        std::string raw;
        std::string body;
        if (!WebClient(site).WebGetBody(site.webServiceUrl + path, raw, body)) return std::nullopt;
        return body;
    };
}

}  // namespace quillet::protocol
