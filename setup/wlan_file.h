#pragma once
// "wpa.conf", the file a Pi's WLAN start-up reads: the network the user picked and its
// passphrase, every line ending CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::setup {

inline constexpr std::size_t kWifiNetworksShown = 100;

// The SSID as wpa_supplicant reads it: in double quotes when it is printable ASCII without '"'
// and '\', else as a bare string of hexadecimal digits (one pair a byte). Nothing for an empty
// SSID or one over 32 bytes.
[[nodiscard]] std::optional<std::string> SsidValue(std::string_view ssid);
// 8 to 63 printable ASCII characters without '"'.
[[nodiscard]] bool IsValidPassphrase(std::string_view passphrase);
// The whole file; nothing when the SSID or the passphrase cannot be written.
[[nodiscard]] std::optional<std::string> WpaConfText(std::string_view ssid, std::string_view passphrase);
// Writes folder/wpa.conf, replacing an old one; every write checked, a partial file removed.
[[nodiscard]] bool WriteWpaConf(const std::string& folder, std::string_view ssid, std::string_view passphrase);

// The SSIDs of "nmcli -t -f SSID dev wifi list" output: one a line, ":" and "\" escaped with a
// backslash; empty lines (hidden networks) left out, duplicates kept, at most kWifiNetworksShown.
[[nodiscard]] std::vector<std::string> ParseNmcliSsids(std::string_view output);

}  // namespace quillet::setup
