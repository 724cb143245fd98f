#include "protocol/sealed_request.h"

#include "platform/random.h"
#include "protocol/server_connection.h"

#include <cstring>

namespace quillet::protocol {

bool WriteSealedLongFrame(ServerConnection& c, std::uint8_t code, LongFrameByte3 byte3,
                          const Body& body, TrailingZero zero, Filler filler) {
    if (SealedLength(body.size(), zero) > kLongPayloadMax) return false;
    std::uint8_t* tx = c.session.transmit.data();
    if (filler == Filler::Random) platform::FillRandom(tx, kLongFrameSize);
    c.session.cipher.SetKey(c.session.sessionKey.data(), 16, 16);
    const std::size_t sealed = SealBody(c.session.cipher, body, zero, c.session.decrypted,
                                        std::span<std::uint8_t>(tx + kLongPayloadOffset, kLongPayloadMax));
    std::memset(c.session.decrypted.data(), 0, body.size() + 2);
    if (sealed == 0) return false;
    c.session.lastCipherLength = static_cast<std::uint32_t>(sealed);
    return BuildLongFrame(code, byte3,
                          std::span<const std::uint8_t>(tx + kLongPayloadOffset, sealed),
                          std::span<std::uint8_t, kLongFrameSize>(tx, kLongFrameSize));
}

std::size_t WriteSealedShortFrame(ServerConnection& c, std::uint8_t code, const Body& body) {
    if (SealedLength(body.size(), TrailingZero::None) > kShortDataMax) return 0;
    c.session.cipher.SetKey(c.session.sessionKey.data(), 16, 16);
    const std::size_t sealed =
        SealBody(c.session.cipher, body, TrailingZero::None, c.session.decrypted, c.session.cipherOut);
    std::memset(c.session.decrypted.data(), 0, body.size() + 2);  // no plain secret stays behind
    if (sealed == 0) return 0;
    c.session.lastCipherLength = static_cast<std::uint32_t>(sealed);
    return BuildShortFrame(code, std::span<const std::uint8_t>(c.session.cipherOut.data(), sealed),
                           c.session.transmit);
}

}  // namespace quillet::protocol
