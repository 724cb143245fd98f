#include "setup/wlan_file.h"

#include "platform/file_mode.h"

#include <algorithm>

namespace quillet::setup {
namespace {

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::optional<std::string> SsidValue(std::string_view ssid) {
    if (ssid.empty() || ssid.size() > 32) return std::nullopt;
    const bool plain = std::all_of(ssid.begin(), ssid.end(),
                                   [](char c) { return IsPrintableAscii(c) && c != '"' && c != '\\'; });
    if (plain) return "\"" + std::string(ssid) + "\"";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : ssid) {
        hex += kHex[c >> 4];
        hex += kHex[c & 0x0F];
    }
    return hex;
}

bool IsValidPassphrase(std::string_view p) {
    return p.size() >= 8 && p.size() <= 63 &&
           std::all_of(p.begin(), p.end(), [](char c) { return IsPrintableAscii(c) && c != '"'; });
}

std::optional<std::string> WpaConfText(std::string_view ssid, std::string_view passphrase) {
    const auto value = SsidValue(ssid);
    if (!value || !IsValidPassphrase(passphrase)) return std::nullopt;
    const std::string lines[] = {"",
                                 "ctrl_interface=DIR=/var/run/wpa_supplicant GROUP=netdev",
                                 "update_config=1",
                                 "country=GB",
                                 "",
                                 "network={",
                                 "\tssid=" + *value,
                                 "\tpsk=\"" + std::string(passphrase) + "\"",
                                 "\tkey_mgmt=WPA-PSK",
                                 "}",
                                 ""};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool WriteWpaConf(const std::string& folder, std::string_view ssid, std::string_view passphrase) {
    const auto text = WpaConfText(ssid, passphrase);
    if (!text || folder.empty()) return false;
    // It holds the network's passphrase.
    return platform::WritePrivateFile(folder + "/wpa.conf", *text);
}

std::vector<std::string> ParseNmcliSsids(std::string_view output) {
    std::vector<std::string> ssids;
    std::string current;
    bool escaped = false;
    for (std::size_t i = 0; i <= output.size() && ssids.size() < kWifiNetworksShown; ++i) {
        const char c = i < output.size() ? output[i] : '\n';
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            if (!current.empty()) ssids.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return ssids;
}

}  // namespace quillet::setup
