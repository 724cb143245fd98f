#include "protocol/request_frames.h"

#include "protocol/frames.h"
#include "protocol/wire_codes.h"

namespace quillet::protocol {

std::size_t RequestFrameLength(std::span<const std::uint8_t, 4> header) {
    if (header[0] != kRequestMagic0 || header[1] != kRequestMagic1) return 0;
    if (IsLongFrameCode(header[2])) return kLongFrameSize;
    if (header[2] == command::kTxFileClientToServer && header[3] == upload::kBlockMarker)
        return kUploadBlockSize;
    return static_cast<std::size_t>(header[3]) + 5;
}

RequestParse ParseRequestFrame(std::span<const std::uint8_t> bytes) {
    RequestParse result;
    if (bytes.size() < 4) {
        result.error = RequestError::Truncated;
        return result;
    }
    const std::size_t length = RequestFrameLength(bytes.first<4>());
    if (length == 0) {
        result.error = RequestError::BadMagic;
        return result;
    }
    if (bytes.size() < length) {
        result.error = RequestError::Truncated;
        return result;
    }
    RequestFrame& f = result.frame;
    f.code = bytes[2];
    f.byte3 = bytes[3];
    if (IsLongFrameCode(f.code)) {
        f.kind = RequestKind::Long;
        const std::size_t p = (static_cast<std::size_t>(bytes[4]) << 8) | bytes[5];
        if (p > kLongPayloadMax) {
            result.error = RequestError::BadLength;
            return result;
        }
        if (FrameChecksum(bytes.first(kLongPayloadOffset + p)) != bytes[kLongPayloadOffset + p]) {
            result.error = RequestError::BadChecksum;
            return result;
        }
        f.payload = bytes.subspan(kLongPayloadOffset, p);
        return result;
    }
    if (length == kUploadBlockSize && f.code == command::kTxFileClientToServer) {
        f.kind = RequestKind::UploadBlock;
        if (FrameChecksum(bytes.first(9)) != bytes[9]) {
            result.error = RequestError::BadChecksum;
            return result;
        }
        f.payload = bytes.first(kUploadBlockSize);
        return result;
    }
    f.kind = RequestKind::Short;
    const std::size_t n = bytes[3];
    if (FrameChecksum(bytes.first(4 + n)) != bytes[4 + n]) {
        result.error = RequestError::BadChecksum;
        return result;
    }
    f.payload = bytes.subspan(4, n);
    return result;
}

}  // namespace quillet::protocol
