#include "protocol/sealing.h"

#include "platform/random.h"
#include "shared/rijndael.h"

namespace quillet::protocol {

std::size_t SealBody(const CRijndael& cipher, std::span<const std::uint8_t> body, TrailingZero zero,
                     std::span<std::uint8_t> scratch, std::span<std::uint8_t> out) {
    const std::size_t plainLength = body.size() + 1 + (zero == TrailingZero::None ? 0 : 1);
    const std::size_t sealedLength = SealedLength(body.size(), zero);
    if (scratch.size() < plainLength || out.size() < sealedLength) return 0;
    const std::uint8_t m = platform::RandomByte();
    scratch[0] = m;
    for (std::size_t i = 0; i < body.size(); ++i) scratch[1 + i] = body[i] ^ m;
    if (zero == TrailingZero::Masked) scratch[plainLength - 1] = m;  // 0 XOR m
    if (zero == TrailingZero::Unmasked) scratch[plainLength - 1] = 0;
    std::size_t written = 0;
    cipher.EncryptBuffer(scratch.data(), plainLength, out.data(), written);
    return written == sealedLength ? written : 0;
}

bool UnsealBody(const CRijndael& cipher, std::span<const std::uint8_t> sealed,
                std::size_t bodyLength, std::span<std::uint8_t> scratch,
                std::span<std::uint8_t> body) {
    const std::size_t whole = sealed.size() / 16 * 16;
    if (whole == 0 || bodyLength + 1 > whole || scratch.size() < whole + 1 ||
        body.size() < bodyLength)
        return false;
    std::size_t plainLength = 0;
    cipher.DecryptBuffer(sealed.data(), whole, scratch.data(), plainLength);
    if (plainLength != whole) return false;
    const std::uint8_t m = scratch[0];
    for (std::size_t i = 0; i < bodyLength; ++i) body[i] = scratch[1 + i] ^ m;
    return true;
}

}  // namespace quillet::protocol
