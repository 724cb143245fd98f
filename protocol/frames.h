#pragma once
// Byte layouts of every frame on the wire, as pure functions over byte spans. Numbers in frame
// headers are big-endian. Nothing here reads or writes outside the spans it is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "protocol/wire_codes.h"

namespace quillet::protocol {

inline constexpr std::size_t kFrameBufferSize = 64100;   // transmit and receive buffers
inline constexpr std::size_t kShortDataMax = 255;        // N is one byte
inline constexpr std::size_t kLongFrameSize = 512;
inline constexpr std::size_t kLongPayloadOffset = 6;
inline constexpr std::size_t kLongPayloadMax = 505;      // 512 - 6 header bytes - checksum
inline constexpr std::size_t kChunkAreaSize = 64000;     // cipher area of a data block
inline constexpr std::size_t kChunkDataMax = 63999;      // file bytes per block (mask byte aside)
inline constexpr std::size_t kUploadBlockSize = 64042;
inline constexpr std::size_t kUploadDigestOffset = 10;
inline constexpr std::size_t kUploadChunkOffset = 42;
inline constexpr std::size_t kDownloadBlockSize = 64039;
inline constexpr std::size_t kDownloadDigestOffset = 7;
inline constexpr std::size_t kDownloadChunkOffset = 39;
inline constexpr std::size_t kDigestTextLength = 32;

inline constexpr std::uint8_t kRequestMagic0 = 0xAA, kRequestMagic1 = 0x55;
inline constexpr std::uint8_t kReplyMagic0 = 0xCC, kReplyMagic1 = 0x33;

// XOR of the bytes; 0 for none.
[[nodiscard]] constexpr std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

// Reply frame check: 0xCC 0x33, N = byte 3, N + 5 <= received, and byte 4 + N is the XOR of
// bytes 0 to 3 + N. `received` larger than the span is treated as the span's size.
[[nodiscard]] bool ReplyCheck(std::span<const std::uint8_t> bytes, std::size_t received);

// A short request frame 0xAA 0x55 code N data checksum into out. Returns the frame length, or 0
// when the data exceed 255 bytes or out is too small (nothing is written then).
[[nodiscard]] std::size_t BuildShortFrame(std::uint8_t code, std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> out);

// A short frame known at compile time (fixed requests with constant checksums).
template <std::size_t N>
[[nodiscard]] constexpr std::array<std::uint8_t, N + 5> FixedFrame(
    std::uint8_t code, const std::array<std::uint8_t, N>& data) {
    std::array<std::uint8_t, N + 5> f{};
    f[0] = kRequestMagic0;
    f[1] = kRequestMagic1;
    f[2] = code;
    f[3] = static_cast<std::uint8_t>(N);
    for (std::size_t i = 0; i < N; ++i) f[4 + i] = data[i];
    f[4 + N] = FrameChecksum(std::span<const std::uint8_t>(f.data(), N + 4));
    return f;
}

// A reply frame known at compile time: 0xCC 0x33 code N data checksum.
template <std::size_t N>
[[nodiscard]] constexpr std::array<std::uint8_t, N + 5> FixedReply(
    std::uint8_t code, const std::array<std::uint8_t, N>& data) {
    std::array<std::uint8_t, N + 5> f = FixedFrame<N>(code, data);
    f[0] = kReplyMagic0;
    f[1] = kReplyMagic1;
    f[4 + N] = FrameChecksum(std::span<const std::uint8_t>(f.data(), N + 4));
    return f;
}

namespace frames {
inline constexpr auto kPing = FixedFrame<2>(command::kPing, {0xCC, 0x33});
inline constexpr auto kServerAvailable = FixedFrame<2>(command::kServerAvailable, {0xCC, 0x33});
inline constexpr auto kKeepAlive = FixedFrame<0>(command::kKeepAlive, {});
inline constexpr auto kGetDiscSpace = FixedFrame<0>(command::kGetDiscSpace, {});
inline constexpr auto kLogout = FixedFrame<2>(command::kLogout, {0xCC, 0x33});
inline constexpr auto kRescanServer = FixedFrame<2>(command::kRescanServer, {0xCC, 0xAA});
inline constexpr auto kRescanServerDone = FixedFrame<2>(command::kRescanServerDone, {0xCC, 0xAA});
inline constexpr auto kGetTemperature = FixedFrame<0>(command::kGetTemperature, {});
inline constexpr auto kPrepareXmlFile = FixedFrame<0>(command::kPrepareXmlFile, {});
inline constexpr auto kPrepareServerLogs = FixedFrame<0>(command::kPrepareServerLogs, {});
inline constexpr auto kFileReadyForTx = FixedFrame<0>(command::kFileReadyForTx, {});
inline constexpr auto kDownloadFileDone = FixedFrame<2>(command::kDownloadFileDone, {0xCC, 0xAA});
inline constexpr auto kGetExternalIp = FixedFrame<0>(command::kGetExternalIp, {});
inline constexpr auto kReceiveNext = FixedFrame<1>(command::kReceiveFile, {receive::kNextBlock});
inline constexpr auto kReceiveAgain = FixedFrame<1>(command::kReceiveFile, {receive::kSameBlockAgain});
// The end of an upload: a short frame of code 0x33 without data.
inline constexpr auto kUploadEnd = FixedFrame<0>(command::kTxFileClientToServer, {});
}  // namespace frames

// What byte 3 of a long frame holds.
enum class LongFrameByte3 { LowByteOfLength, Zero };

// Writes the long frame header, the sealed payload and its checksum over the first 7 + P bytes of
// out (512 bytes); the rest of out is left as the caller prepared it (filler). false when the
// payload exceeds 505 bytes.
[[nodiscard]] bool BuildLongFrame(std::uint8_t code, LongFrameByte3 byte3,
                                  std::span<const std::uint8_t> sealed,
                                  std::span<std::uint8_t, kLongFrameSize> out);

// Upload data block header (bytes 0 to 41): C, L, the digest text.
struct UploadBlockHeader {
    std::uint16_t cipherLength = 0;  // C
    std::uint16_t plainLength = 0;   // L, with the mask byte
    std::array<char, kDigestTextLength> digest{};
};
// Writes bytes 0 to 41 of a 64042-byte upload block. The chunk area is the caller's.
void WriteUploadBlockHeader(const UploadBlockHeader& header, std::span<std::uint8_t> block);
// Reads an upload block header; nullopt unless magic, checksum, 2 <= L <= 64000 and
// C = 16 * ceil(L / 16) all hold and the span holds the whole block.
[[nodiscard]] std::optional<UploadBlockHeader> ParseUploadBlockHeader(
    std::span<const std::uint8_t> block);

// Download data block header (bytes 0 to 38).
struct DownloadBlockHeader {
    std::uint16_t plainLength = 0;  // L, with the mask byte
    std::array<char, kDigestTextLength> digest{};
};
void WriteDownloadBlockHeader(const DownloadBlockHeader& header, std::span<std::uint8_t> block);
// nullopt unless the span holds a whole block, bytes 0 to 3 are 0xCC 0x33 0x31 0x02, the
// checksum at byte 6 holds and 2 <= L <= 64000 (a block with no file bytes would read as the end
// of the file).
[[nodiscard]] std::optional<DownloadBlockHeader> ParseDownloadBlockHeader(
    std::span<const std::uint8_t> block);

// The end-of-download reply 0xCC 0x33 0x31 0x00 checksum.
inline constexpr auto kDownloadEnd = FixedReply<0>(command::kReceiveFile, {});

// Two data bytes of a 7-byte reply (N must be 2); nullopt otherwise.
[[nodiscard]] std::optional<std::array<std::uint8_t, 2>> ReplyPair(
    std::span<const std::uint8_t> reply);

}  // namespace quillet::protocol
