#pragma once
// The texts the web service answers with, in the page form the clients read: the answer stands
// between "<body>" and "</body>", padded with the line breaks, "</br>" and tab the clients trim.
// Pure functions.

#include "services/web/web_config.h"

#include <optional>
#include <string>

namespace quillet::web {

[[nodiscard]] std::string BodyPage(const std::string& answer);
// "N</br>KEY</br>ADDRESS</br>PORT</br>...": the discovery key XOR the 16-byte mask (both 32 hex
// digits) as hex. "" when key or mask is not 32 hex digits.
[[nodiscard]] std::string DiscoveryList(const WebConfig& config, const std::string& maskHex);
// The relay entry of identifier, else the default relay when one is set.
[[nodiscard]] std::optional<RelayEntry> RelayFor(const WebConfig& config, const std::string& identifier);
[[nodiscard]] std::optional<std::string> HostAddress(const WebConfig& config, const std::string& label);
// The administrator address of identifier, or "Error".
[[nodiscard]] std::string EmailFor(const WebConfig& config, const std::string& identifier);

}  // namespace quillet::web
