#pragma once
// The wireless networks this machine sees, from NetworkManager's command-line tool.

#include <optional>
#include <string>

namespace quillet::platform {

// The output of "nmcli -t -f SSID dev wifi list" (started with an argument vector, at most
// 1 MiB, for at most timeoutMs); nothing when nmcli is missing or fails, as where there is no
// WLAN support at all.
[[nodiscard]] std::optional<std::string> WifiNetworkListText(int timeoutMs);

}  // namespace quillet::platform
