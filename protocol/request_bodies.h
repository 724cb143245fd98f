#pragma once
// Plain bodies of the sealed transfer requests. Text lengths are single bytes: a body whose
// lengths do not fit is refused (nullopt), never truncated.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::protocol {

using Body = std::vector<std::uint8_t>;

// "PrepareReceiveFile" (0x22): route 0xAA web exchange, 0xCC this connection.
[[nodiscard]] std::optional<Body> PrepareReceiveBody(const std::string& folder,
                                                     const std::string& name, std::uint8_t route,
                                                     const std::array<std::uint8_t, 16>& fileKey);
// "DeleteServerFile" (0x34).
[[nodiscard]] std::optional<Body> DeleteFileBody(const std::string& folder, const std::string& name);
// "PrepareTransmitFile" (0x32); time and size little-endian.
[[nodiscard]] std::optional<Body> PrepareTransmitBody(const std::string& folder,
                                                      const std::string& name,
                                                      const std::string& digest, std::int64_t time,
                                                      std::int64_t size);
// "ChangeUserPassword" (0x41).
[[nodiscard]] std::optional<Body> ChangePasswordBody(const std::string& oldPassword,
                                                     const std::string& newPassword,
                                                     const std::string& userName,
                                                     const std::string& projectName);
// A length byte followed by texts, for the server-remote bodies: the character counts of
// `counted` (may be empty), then the byte length of all texts, then the texts.
[[nodiscard]] std::optional<Body> CountedTextBody(const std::vector<std::string>& counted,
                                                  const std::vector<std::string>& texts);

}  // namespace quillet::protocol
