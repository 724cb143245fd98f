#include "protocol/frames.h"

#include "protocol/wire_codes.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol {
namespace {

void PutBig16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

std::uint16_t GetBig16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

bool ReplyCheck(std::span<const std::uint8_t> bytes, std::size_t received) {
    received = std::min(received, bytes.size());
    if (received < 5) return false;
    if (bytes[0] != kReplyMagic0 || bytes[1] != kReplyMagic1) return false;
    const std::size_t n = bytes[3];
    if (n + 5 > received) return false;
    return FrameChecksum(bytes.first(4 + n)) == bytes[4 + n];
}

std::size_t BuildShortFrame(std::uint8_t code, std::span<const std::uint8_t> data,
                            std::span<std::uint8_t> out) {
    if (data.size() > kShortDataMax || out.size() < data.size() + 5) return 0;
    out[0] = kRequestMagic0;
    out[1] = kRequestMagic1;
    out[2] = code;
    out[3] = static_cast<std::uint8_t>(data.size());
    // memmove: callers may seal straight into the data area of their own transmit buffer.
    if (!data.empty()) std::memmove(out.data() + 4, data.data(), data.size());
    out[4 + data.size()] = FrameChecksum(out.first(4 + data.size()));
    return data.size() + 5;
}

bool BuildLongFrame(std::uint8_t code, LongFrameByte3 byte3, std::span<const std::uint8_t> sealed,
                    std::span<std::uint8_t, kLongFrameSize> out) {
    if (sealed.size() > kLongPayloadMax) return false;
    const auto p = static_cast<std::uint16_t>(sealed.size());
    out[0] = kRequestMagic0;
    out[1] = kRequestMagic1;
    out[2] = code;
    out[3] = byte3 == LongFrameByte3::LowByteOfLength ? static_cast<std::uint8_t>(p) : 0;
    PutBig16(out.data() + 4, p);
    if (p != 0) std::memmove(out.data() + kLongPayloadOffset, sealed.data(), p);
    out[kLongPayloadOffset + p] = FrameChecksum(out.first(kLongPayloadOffset + p));
    return true;
}

void WriteUploadBlockHeader(const UploadBlockHeader& header, std::span<std::uint8_t> block) {
    if (block.size() < kUploadChunkOffset) return;
    block[0] = kRequestMagic0;
    block[1] = kRequestMagic1;
    block[2] = command::kTxFileClientToServer;
    block[3] = upload::kBlockMarker;
    PutBig16(block.data() + 4, header.cipherLength);
    PutBig16(block.data() + 6, header.plainLength);
    block[8] = upload::kHeaderEnd;
    block[9] = FrameChecksum(block.first(9));
    std::memcpy(block.data() + kUploadDigestOffset, header.digest.data(), kDigestTextLength);
}

std::optional<UploadBlockHeader> ParseUploadBlockHeader(std::span<const std::uint8_t> block) {
    if (block.size() < kUploadBlockSize) return std::nullopt;
    if (block[0] != kRequestMagic0 || block[1] != kRequestMagic1 || block[2] != command::kTxFileClientToServer ||
        block[3] != upload::kBlockMarker || block[8] != upload::kHeaderEnd ||
        block[9] != FrameChecksum(block.first(9)))
        return std::nullopt;
    UploadBlockHeader h;
    h.cipherLength = GetBig16(block.data() + 4);
    h.plainLength = GetBig16(block.data() + 6);
    if (h.plainLength < 2 || h.plainLength > kChunkAreaSize) return std::nullopt;
    if (h.cipherLength != (h.plainLength + 15u) / 16u * 16u) return std::nullopt;
    std::memcpy(h.digest.data(), block.data() + kUploadDigestOffset, kDigestTextLength);
    return h;
}

void WriteDownloadBlockHeader(const DownloadBlockHeader& header, std::span<std::uint8_t> block) {
    if (block.size() < kDownloadChunkOffset) return;
    block[0] = kReplyMagic0;
    block[1] = kReplyMagic1;
    block[2] = command::kReceiveFile;
    block[3] = 0x02;
    PutBig16(block.data() + 4, header.plainLength);
    block[6] = FrameChecksum(block.first(6));
    std::memcpy(block.data() + kDownloadDigestOffset, header.digest.data(), kDigestTextLength);
}

std::optional<DownloadBlockHeader> ParseDownloadBlockHeader(std::span<const std::uint8_t> block) {
    if (block.size() < kDownloadBlockSize) return std::nullopt;
    if (block[0] != kReplyMagic0 || block[1] != kReplyMagic1 || block[2] != command::kReceiveFile ||
        block[3] != 0x02 || block[6] != FrameChecksum(block.first(6)))
        return std::nullopt;
    DownloadBlockHeader h;
    h.plainLength = GetBig16(block.data() + 4);
    if (h.plainLength < 2 || h.plainLength > kChunkAreaSize) return std::nullopt;
    std::memcpy(h.digest.data(), block.data() + kDownloadDigestOffset, kDigestTextLength);
    return h;
}

std::optional<std::array<std::uint8_t, 2>> ReplyPair(std::span<const std::uint8_t> reply) {
    if (reply.size() < 7 || reply[3] != 2) return std::nullopt;
    return std::array<std::uint8_t, 2>{reply[4], reply[5]};
}

}  // namespace quillet::protocol
