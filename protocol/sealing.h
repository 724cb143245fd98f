#pragma once
// The sealed payload: a random mask byte m, then every body byte XOR m, AES-encrypted in
// independent 16-byte blocks (last block zero-filled) under a key the caller has set.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet {
class CRijndael;
}

namespace quillet::protocol {

// Whether one more zero byte follows the masked body in the plain text, and whether it is masked.
enum class TrailingZero { None, Masked, Unmasked };

// Plain length = body + mask byte (+ zero byte); the sealed length rounds it up to 16.
[[nodiscard]] constexpr std::size_t SealedLength(std::size_t bodyLength, TrailingZero zero) {
    const std::size_t plain = bodyLength + 1 + (zero == TrailingZero::None ? 0 : 1);
    return (plain + 15) / 16 * 16;
}

// Seals body into out with a fresh mask from the OS random source. scratch must hold the plain
// text (body + 2 bytes); out SealedLength bytes. Returns the sealed length, 0 when a span is too
// small (nothing is encrypted then). body and out must not overlap.
[[nodiscard]] std::size_t SealBody(const CRijndael& cipher, std::span<const std::uint8_t> body,
                                   TrailingZero zero, std::span<std::uint8_t> scratch,
                                   std::span<std::uint8_t> out);

// Decrypts sealed (whole 16-byte blocks only) and unmasks its first bodyLength body bytes into
// body. false when the sealed text cannot hold bodyLength body bytes after the mask, or when
// scratch (sealed size + 1) or body is too small.
[[nodiscard]] bool UnsealBody(const CRijndael& cipher, std::span<const std::uint8_t> sealed,
                              std::size_t bodyLength, std::span<std::uint8_t> scratch,
                              std::span<std::uint8_t> body);

}  // namespace quillet::protocol
