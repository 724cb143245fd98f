#pragma once
// Readers of the reply frames whose data carry more than a status pair. Each takes the bytes that
// arrived (the reply check has passed) and checks every length it uses against them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet::protocol {

struct LoginAnswer {
    std::uint8_t status = 0;  // 0x33 accepted, 0xAA busy, 0xA3 no more clients, else failed
    std::string serverHash;   // 32 characters when accepted
    std::uint8_t serverClass = 0;
};
// nullopt unless byte 3 is 35, byte 4 is 0x55 and the 40 bytes are there.
[[nodiscard]] std::optional<LoginAnswer> ParseLoginReply(std::span<const std::uint8_t> reply);

// Y, the 16 data bytes of a "GetSessionKey" reply; nullopt unless N is 16 and they arrived.
[[nodiscard]] std::optional<std::array<std::uint8_t, 16>> ParseSessionKeyReply(
    std::span<const std::uint8_t> reply);

struct FileReadyInfo {
    std::string digest;        // 32 characters
    std::string exchangeName;  // K characters
};
// Which data byte 0 values mean ready: the client accepts 0xAA only, the server-remote program
// also 0x33.
enum class ReadyMarker { ClientOnly, ClientOrRemote };
// Ready when N (as a signed byte) is at least 34, data byte 0 is a ready marker and the name of K
// bytes lies inside the N data bytes; nullopt otherwise.
[[nodiscard]] std::optional<FileReadyInfo> ParseFileReady(std::span<const std::uint8_t> reply,
                                                          ReadyMarker marker);

// Degrees Celsius from a "Get temperature" reply with one data byte; nullopt otherwise.
[[nodiscard]] std::optional<int> ParseTemperature(std::span<const std::uint8_t> reply);

// The N data bytes as text, each byte one character (Latin-1 to UTF-8); "" when N bytes are not
// all there.
[[nodiscard]] std::string ParseByteText(std::span<const std::uint8_t> reply);
// The N data bytes of a reply; empty when N bytes are not all there.
[[nodiscard]] std::span<const std::uint8_t> ReplyDataBytes(std::span<const std::uint8_t> reply);
// Bytes as text, each byte one character (Latin-1 to UTF-8).
[[nodiscard]] std::string BytesAsText(std::span<const std::uint8_t> bytes);

}  // namespace quillet::protocol
