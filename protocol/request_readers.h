#pragma once
// Readers of the plain (unsealed) request bodies, the server's counterpart of request_bodies.h.
// A body arrives padded to whole cipher blocks, so every reader takes the text length from the
// body, checks it against the bytes that are there and ignores the padding after it. Text
// lengths in characters are UTF-16 code units; the texts are UTF-8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol {

// Cuts text into pieces of the given UTF-16 unit counts; the bytes after the last piece form one
// more element. nullopt when a count runs past the text or ends inside a surrogate pair.
[[nodiscard]] std::optional<std::vector<std::string>> SplitByUtf16Counts(
    const std::string& text, std::span<const std::uint8_t> counts);

// The texts of a body laid out as `countFields` character counts, one byte length T, then T bytes
// of text, starting at `offset`: the counted pieces and the rest. nullopt when anything is short.
[[nodiscard]] std::optional<std::vector<std::string>> ReadCountedTexts(
    std::span<const std::uint8_t> body, std::size_t offset, std::size_t countFields);

struct LoginRequest {
    bool silent = false;  // 0xA5: an extra connection of a parallel transfer
    std::string userName, password, projectName, clientName, nameHash;
};
// "Login" (0x11): 0xC3 0x3C, silent byte, four counts, T, text.
[[nodiscard]] std::optional<LoginRequest> ReadLoginBody(std::span<const std::uint8_t> body);

struct FileRequest {
    std::string folder, name;
};
struct PrepareReceiveRequest {
    FileRequest file;
    std::uint8_t route = 0;  // 0xAA web exchange, 0xCC this connection
    std::array<std::uint8_t, 16> fileKey{};
};
// "PrepareReceiveFile" (0x22): counts of folder and name, T, route, file key, text.
[[nodiscard]] std::optional<PrepareReceiveRequest> ReadPrepareReceiveBody(
    std::span<const std::uint8_t> body);
// "DeleteServerFile" (0x34): counts of folder and name, T, text.
[[nodiscard]] std::optional<FileRequest> ReadDeleteBody(std::span<const std::uint8_t> body);

struct PrepareTransmitRequest {
    FileRequest file;
    std::string digest;     // 32 lower-case hexadecimal characters
    std::int64_t time = 0;  // Windows file time
    std::int64_t size = 0;
};
// "PrepareTransmitFile" (0x32): counts of folder, name and digest, T, time, size, text. nullopt
// also when the digest is not 32 lower-case hexadecimal characters or the size is negative.
[[nodiscard]] std::optional<PrepareTransmitRequest> ReadPrepareTransmitBody(
    std::span<const std::uint8_t> body);

struct ChangePasswordRequest {
    std::string oldPassword, newPassword, userName, projectName;
};
// "ChangeUserPassword" (0x41): four counts, T, text.
[[nodiscard]] std::optional<ChangePasswordRequest> ReadChangePasswordBody(
    std::span<const std::uint8_t> body);

}  // namespace quillet::protocol
