#pragma once
// The first frame on every relay connection: a machine identifier sealed under the relay key.
// Code 0x62 introduces a client; 0x63 registers a storage server's waiting connection. Pure
// functions; every length is checked before it is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet {
class CRijndael;
}

namespace quillet::relay {

inline constexpr std::size_t kIdentifierFrameHeader = 4;
inline constexpr std::size_t kMaxIdentifierLength = 64;

enum class FrameRole { Client, Server };

struct IdentifierFrame {
    FrameRole role = FrameRole::Client;
    std::string identifier;
    std::string secret;  // a server's registration secret; empty when the frame carries none
};

// The whole frame length from its first four bytes, or 0 when they cannot begin an identifier
// frame (magic, code, N not a positive multiple of 16).
[[nodiscard]] std::size_t IdentifierFrameLength(std::span<const std::uint8_t> header);
// Checks magic, code, N, checksum, unseals the data under relayCipher and reads 0x55 0x33, the
// length and the identifier. nullopt unless all holds and the identifier is 1 to 64 letters,
// digits, '-' or '_'. A registration may go on with the secret marks, a length and the secret.
[[nodiscard]] std::optional<IdentifierFrame> ParseIdentifierFrame(std::span<const std::uint8_t> frame,
                                                                  const CRijndael& relayCipher);

}  // namespace quillet::relay
