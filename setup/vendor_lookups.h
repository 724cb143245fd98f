#pragma once
// What the setup asks the vendor web service, each answer checked before use: the list of
// servers on the local network, the administrator's e-mail address of a server, the published
// program version.

#include "protocol/vendor_web_fetch.h"
#include "setup/discovery_list.h"

#include <optional>
#include <string>

namespace quillet::setup {

inline constexpr char kDiscoveryPath[] = "/dns/getinternalip.php";
inline constexpr char kVersionPath[] = "/helper/getappversion.php";

// Nothing when the fetch failed or the list is malformed.
[[nodiscard]] std::optional<DiscoveryList> FetchDiscoveryList(const protocol::WebBodyFetch& fetch,
                                                              const std::string& maskHex);
// "" unless the answer is a plausible address: 3 to 127 printable characters without blanks,
// with one "@" that is neither first nor last ("Error" and error pages are no address).
[[nodiscard]] std::string FetchAdminEmail(const protocol::WebBodyFetch& fetch, const std::string& identifier);
[[nodiscard]] bool IsPlausibleEmail(const std::string& text);
// The published version's comparison number; nothing when the fetch failed or the answer is no
// number.
[[nodiscard]] std::optional<int> FetchPublishedVersion(const protocol::WebBodyFetch& fetch);

}  // namespace quillet::setup
