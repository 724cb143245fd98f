#include "platform/wifi_networks.h"

namespace quillet::platform {

// The Native WLAN API is not wired yet: the only caller is the setup wizard, which is not built
// for Windows. Nothing here is the answer of a machine without WLAN support, which the caller
// reports as such.
std::optional<std::string> WifiNetworkListText(int) { return std::nullopt; }

}  // namespace quillet::platform
