#include "setup/vendor_lookups.h"

#include "protocol/web_client.h"
#include "shared/version_number.h"

#include <algorithm>

namespace quillet::setup {

std::optional<DiscoveryList> FetchDiscoveryList(const protocol::WebBodyFetch& fetch, const std::string& maskHex) {
    const auto body = fetch ? fetch(kDiscoveryPath) : std::nullopt;
    if (!body) return std::nullopt;
    return ParseDiscoveryList(*body, maskHex);
}

bool IsPlausibleEmail(const std::string& text) {
    const std::size_t at = text.find('@');
    return text.size() >= 3 && text.size() <= 127 && at != std::string::npos && at != 0 && at + 1 != text.size() &&
           text.find('@', at + 1) == std::string::npos &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string FetchAdminEmail(const protocol::WebBodyFetch& fetch, const std::string& identifier) {
    const auto body = fetch ? fetch("/secret/getemail.php?identifier=" + protocol::QueryValue(identifier)) : std::nullopt;
    return body && IsPlausibleEmail(*body) ? *body : std::string();
}

std::optional<int> FetchPublishedVersion(const protocol::WebBodyFetch& fetch) {
    const auto body = fetch ? fetch(kVersionPath) : std::nullopt;
    if (!body) return std::nullopt;
    return PublishedVersionNumber(*body);
}

}  // namespace quillet::setup
