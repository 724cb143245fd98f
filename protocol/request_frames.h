#pragma once
// The server's view of request frames: how long a frame is from its first four bytes, and what a
// whole frame holds. Pure functions over byte spans; every length is checked before it is used.

#include "protocol/wire_codes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::protocol {

// Codes whose requests are 512-byte long frames.
[[nodiscard]] constexpr bool IsLongFrameCode(std::uint8_t code) {
    return code == command::kPrepareReceiveFile || code == command::kPrepareTransmitFile ||
           code == command::kDeleteServerFile || code == command::kAnnounceTransmitFile;
}

// Total bytes of the frame that begins with these four bytes: 512 for the long-frame codes, 64042
// for an upload data block (code 0x33 with N = 5), N + 5 otherwise. 0 when bytes 0 and 1 are not
// 0xAA 0x55 (the stream cannot be trusted any more).
[[nodiscard]] std::size_t RequestFrameLength(std::span<const std::uint8_t, 4> header);

enum class RequestKind { Short, Long, UploadBlock };

struct RequestFrame {
    RequestKind kind = RequestKind::Short;
    std::uint8_t code = 0;
    std::uint8_t byte3 = 0;                 // N of a short frame; byte 3 of a long frame
    std::span<const std::uint8_t> payload;  // short: the N data bytes; long: the P sealed bytes;
                                            // upload block: the whole 64042 bytes
};

enum class RequestError { None, BadMagic, Truncated, BadLength, BadChecksum };

struct RequestParse {
    RequestError error = RequestError::None;
    RequestFrame frame;
};

// Checks a whole frame of RequestFrameLength bytes: magic, lengths (a long frame's P at most 505)
// and the frame checksum (for an upload block, the header checksum of bytes 0 to 8). payload
// points into bytes.
[[nodiscard]] RequestParse ParseRequestFrame(std::span<const std::uint8_t> bytes);

}  // namespace quillet::protocol
