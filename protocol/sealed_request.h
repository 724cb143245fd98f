#pragma once
// Sealed requests of a client connection: the body sealed under the session key and framed into
// the transmit buffer.

#include "protocol/frames.h"
#include "protocol/request_bodies.h"
#include "protocol/sealing.h"

namespace quillet::protocol {

class ServerConnection;

enum class Filler { Random, AsBefore };

// A 512-byte long frame; false when the sealed body exceeds 505 bytes (nothing is sent then).
[[nodiscard]] bool WriteSealedLongFrame(ServerConnection& connection, std::uint8_t code,
                                        LongFrameByte3 byte3, const Body& body, TrailingZero zero,
                                        Filler filler);
// A short frame with the sealed body as data; 0 when it exceeds 255 bytes.
[[nodiscard]] std::size_t WriteSealedShortFrame(ServerConnection& connection, std::uint8_t code,
                                                const Body& body);

}  // namespace quillet::protocol
