#include "shared/vm_pre_configuration.h"

#include "shared/port_text.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

const CXmlFile::Path kPreConfig{"QuilletServer_VM_PreConfig", "PreConfig"};

bool IsHostText(const std::string& text) {
    return !text.empty() && text.size() <= 253 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::optional<VmPreConfiguration> ReadLoaded(const CXmlFile& file) {
    if (file.FindElement(kPreConfig) == nullptr) return std::nullopt;
    VmPreConfiguration vm;
    vm.serverIp = file.GetValue(kPreConfig, "ServerIP");
    const auto port = ParsePortText(file.GetValue(kPreConfig, "ServerPort"));
    const auto www = ParsePortText(file.GetValue(kPreConfig, "WWWPort"));
    vm.identifier = file.GetValue(kPreConfig, "Identifier");
    vm.keyHex = file.GetValue(kPreConfig, "Key");
    if (!IsHostText(vm.serverIp) || !port || !www || vm.identifier.size() != 32 ||
        !IsHostText(vm.identifier) || vm.keyHex.size() != 32 ||
        !std::all_of(vm.keyHex.begin(), vm.keyHex.end(), IsHexDigit))
        return std::nullopt;
    vm.serverPort = *port;
    vm.wwwPort = *www;
    return vm;
}

void KeyFor(CRijndael& cipher, const std::string& identifier, const SiteSettings& site) {
    cipher.SetKeyText(BuildKeyText(site.preConfigKeyPrefix + identifier + site.preConfigKeySuffix));
}

}  // namespace

std::optional<VmPreConfiguration> ReadVmPreConfiguration(const std::string& path) {
    CXmlFile file;
    if (!file.Load(path)) return std::nullopt;
    return ReadLoaded(file);
}

std::optional<VmPreConfiguration> ParseVmPreConfiguration(const std::string& text) {
    CXmlFile file;
    if (!file.LoadFromText(text)) return std::nullopt;
    return ReadLoaded(file);
}

std::array<std::uint8_t, 15> VmDiscoveryKey(const VmPreConfiguration& vm, const SiteSettings& site) {
    CRijndael cipher;
    KeyFor(cipher, vm.identifier, site);
    std::vector<std::uint8_t> plain;
    cipher.DecryptFromHex(vm.keyHex, plain);
    std::array<std::uint8_t, 15> key{};
    std::copy_n(plain.begin(), std::min(plain.size(), key.size()), key.begin());
    std::fill(plain.begin(), plain.end(), 0);
    return key;
}

std::string VmKeyText(const std::string& discoveryKeyHex, const std::string& identifier,
                      const SiteSettings& site) {
    if (discoveryKeyHex.size() != 32 || !std::all_of(discoveryKeyHex.begin(), discoveryKeyHex.end(), IsHexDigit))
        return {};
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(nibble(discoveryKeyHex[2 * i]) << 4 | nibble(discoveryKeyHex[2 * i + 1]));
    CRijndael cipher;
    KeyFor(cipher, identifier, site);
    return cipher.EncryptToHex(key.data(), key.size());
}

std::string VmPreConfigurationText(const VmPreConfiguration& vm) {
    CXmlFile file;
    if (!file.LoadFromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletServer_VM_PreConfig/>\n") ||
        !file.AddElement(kPreConfig))
        return {};
    const bool ok = file.SetValue(kPreConfig, "ServerIP", vm.serverIp) &&
                    file.SetValue(kPreConfig, "ServerPort", std::to_string(vm.serverPort)) &&
                    file.SetValue(kPreConfig, "WWWPort", std::to_string(vm.wwwPort)) &&
                    file.SetValue(kPreConfig, "Identifier", vm.identifier) &&
                    file.SetValue(kPreConfig, "Key", vm.keyHex);
    return ok ? file.ToText() : std::string();
}

}  // namespace quillet
