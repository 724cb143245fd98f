#include "platform/wifi_networks.h"

#include "platform/process.h"

namespace quillet::platform {

std::optional<std::string> WifiNetworkListText(int timeoutMs) {
    return RunAndReadOutput({"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list"}, 1 << 20, timeoutMs);
}

}  // namespace quillet::platform
