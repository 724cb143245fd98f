#pragma once
// Reply frames as the server writes them: 0xCC 0x33, the request's code, N, data, checksum.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::protocol {

// Writes the reply into out; returns its length, 0 when data exceed 255 bytes or out is too
// small.
[[nodiscard]] std::size_t BuildReplyFrame(std::uint8_t code, std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> out);

// The 7-byte reply with two data bytes, the form of every status answer.
[[nodiscard]] std::array<std::uint8_t, 7> StatusReply(std::uint8_t code, std::uint8_t first,
                                                      std::uint8_t second);

}  // namespace quillet::protocol
