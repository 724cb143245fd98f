#pragma once
// The pre-configuration file of a virtual server: where it is, the port of its web
// administration, its identifier and its discovery key encrypted under a key made from the
// identifier and the site's pre-configuration template. Root "QuilletServer_VM_PreConfig",
// element "PreConfig" with ServerIP, ServerPort, WWWPort, Identifier and Key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct SiteSettings;

struct VmPreConfiguration {
    std::string serverIp;
    std::uint16_t serverPort = 0;
    std::uint16_t wwwPort = 0;
    std::string identifier;  // 32 printable characters
    std::string keyHex;      // 32 lower-case hexadecimal digits
};

// Nothing when the file cannot be loaded or a value breaks its rule: an address that is empty,
// longer than a host name can be or holds blanks or control characters, a port outside 1 to
// 65535, an identifier of other than 32 printable characters, a key of other than 32 hex digits.
[[nodiscard]] std::optional<VmPreConfiguration> ReadVmPreConfiguration(const std::string& path);
// The same checks on the document text.
[[nodiscard]] std::optional<VmPreConfiguration> ParseVmPreConfiguration(const std::string& text);

// The first 15 bytes of the decrypted key: the discovery key.
[[nodiscard]] std::array<std::uint8_t, 15> VmDiscoveryKey(const VmPreConfiguration& vm, const SiteSettings& site);
// The Key text for a server's discovery key (32 hex digits); "" for a malformed one.
[[nodiscard]] std::string VmKeyText(const std::string& discoveryKeyHex, const std::string& identifier,
                                    const SiteSettings& site);

// The file's text.
[[nodiscard]] std::string VmPreConfigurationText(const VmPreConfiguration& vm);

}  // namespace quillet
