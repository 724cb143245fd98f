#pragma once
// The bodies of the setup commands (codes 0x44 to 0x54), for both sides: the setup program
// builds requests and reads replies, the server reads requests and builds replies. Sealed bodies
// use the command key of their code (SetupCommandKeyText) and the sealing of sealing.h.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
struct SetupKeyTemplate;
}

namespace quillet::protocol {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kDiscoveryKeyUsed = 15;  // only the first 15 bytes mask the key

// BuildKeyText(prefix + globalKey + suffix).
[[nodiscard]] std::string SetupCommandKeyText(const SetupKeyTemplate& key, std::string_view globalKey);

// "ReadGlobalKey" reply data: s, then each key byte XOR s XOR the discovery key byte (period 15).
// nullopt when the key does not fit the 254 bytes a reply can carry after s.
[[nodiscard]] std::optional<Bytes> MaskGlobalKey(std::string_view globalKey,
                                                 std::span<const std::uint8_t, kDiscoveryKeyUsed> discoveryKey,
                                                 std::uint8_t s);
// The inverse on the reply's data bytes; nullopt for no data.
[[nodiscard]] std::optional<std::string> UnmaskGlobalKey(
    std::span<const std::uint8_t> data, std::span<const std::uint8_t, kDiscoveryKeyUsed> discoveryKey);

// "ReadRemotePassword": 0xAA 0xCC, length, password (at most 127 bytes).
[[nodiscard]] std::optional<Bytes> RemotePasswordBody(std::string_view password);
[[nodiscard]] std::optional<std::string> ReadRemotePasswordBody(std::span<const std::uint8_t> body);

// "ReadServerVersion": major, minor, 0xCC, 0x33.
[[nodiscard]] Bytes ServerVersionBody(std::uint8_t major, std::uint8_t minor);
[[nodiscard]] std::optional<std::array<std::uint8_t, 2>> ReadServerVersionBody(
    std::span<const std::uint8_t> body);

// "ReadMachineIdentifier": 0x20, then 32 characters.
[[nodiscard]] std::optional<Bytes> MachineIdentifierBody(std::string_view identifier);
[[nodiscard]] std::optional<std::string> ReadMachineIdentifierBody(std::span<const std::uint8_t> body);

struct SetupStatus {
    std::array<std::string, 5> texts;
    bool alreadySetUp = false;
};
// "ReadSetupStatus": 0xAA 0xCC, five counts, t, flag (0xCC set up), texts.
[[nodiscard]] std::optional<Bytes> SetupStatusBody(const SetupStatus& status);
[[nodiscard]] std::optional<SetupStatus> ReadSetupStatusBody(std::span<const std::uint8_t> body);

struct FirstConfiguration {
    std::string globalKey, project, user, password, email;
};
// "SendFirstConfiguration": 0xAA 0xCC, five counts (UTF-16 units, low byte), t, text.
[[nodiscard]] std::optional<Bytes> FirstConfigurationBody(const FirstConfiguration& config);
[[nodiscard]] std::optional<FirstConfiguration> ReadFirstConfigurationBody(
    std::span<const std::uint8_t> body);

// "StartServerUpdate": the six characters "NewRPi".
[[nodiscard]] Bytes UpdateOrderBody();
[[nodiscard]] bool IsUpdateOrderBody(std::span<const std::uint8_t> body);

}  // namespace quillet::protocol
