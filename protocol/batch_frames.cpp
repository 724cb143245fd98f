#include "protocol/batch_frames.h"

#include "protocol/change_frames.h"
#include "protocol/delta_frames.h"
#include "protocol/frame_fields.h"

#include "shared/rijndael.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol::batch {
namespace {

using fields::PutBig;
using fields::PutText;
using fields::Reader;

bool TextFits(const std::string& text) { return !text.empty() && text.size() <= kTextMax; }

// The largest body of each type: fixed bodies exactly, texts at most twice kTextMax.
constexpr std::size_t kHeadMax = 4 + 2 * (2 + kTextMax) + 8 + 8 + 1;
constexpr std::size_t kGetMax = 4 + 2 * (2 + kTextMax) + 8;

}  // namespace

std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t> h) {
    if (h.size() < kHeaderSize || h[0] != kMagic0 || h[1] != kMagic1 || h[3] != 0) return std::nullopt;
    const std::uint32_t length = static_cast<std::uint32_t>(h[4]) << 24 | static_cast<std::uint32_t>(h[5]) << 16 |
                                 static_cast<std::uint32_t>(h[6]) << 8 | h[7];
    const auto type = static_cast<Type>(h[2]);
    bool fits = false;
    switch (type) {
        case Type::FileHead: fits = length <= kHeadMax; break;
        case Type::GetFile: fits = length <= kGetMax; break;
        case Type::Data: fits = length >= 1 && length <= kBodyMax; break;
        case Type::FileEnd: fits = length == kDigestLength; break;
        case Type::FileDrop:
        case Type::BatchEnd: fits = length == 0; break;
        case Type::Ack: fits = length == 4; break;
        case Type::Result: fits = length == 5; break;
        case Type::Changed: fits = length == 12; break;
        case Type::StillThere: fits = length == 0; break;
        case Type::DeleteFile:
        case Type::MoveFile:
        case Type::SameFile: fits = length <= changes::kChangeBodyMax; break;
        case Type::TrashAsk: fits = length <= 1 + 2 + kTextMax; break;
        case Type::TrashEntry: fits = length <= 2 * (2 + kTextMax) + 8 + 8 + 4 + 4 + kDigestLength; break;
        case Type::TrashListEnd: fits = length == 5; break;
        case Type::TrashFetch: fits = length <= 2 + kTextMax + 8; break;
        case Type::DeltaBase:
        case Type::BlockDigests:
        case Type::CopyRange: fits = DeltaBodyFits(type, length); break;
    }
    if (!fits) return std::nullopt;
    return FrameHeader{type, length};
}

void WriteHeader(const FrameHeader& header, std::span<std::uint8_t, kHeaderSize> out) {
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = static_cast<std::uint8_t>(header.type);
    out[3] = 0;
    for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(header.length >> (24 - 8 * i));
}

std::vector<std::uint8_t> WriteFileHead(const FileHead& head) {
    if (!TextFits(head.folder) || !TextFits(head.name) || head.time < 0 || head.size < 0) return {};
    std::vector<std::uint8_t> out;
    PutBig(head.index, 4, out);
    PutText(head.folder, out);
    PutText(head.name, out);
    PutBig(static_cast<std::uint64_t>(head.time), 8, out);
    PutBig(static_cast<std::uint64_t>(head.size), 8, out);
    out.push_back(static_cast<std::uint8_t>(head.codec));
    return out;
}

std::vector<std::uint8_t> WriteGetFile(const GetFile& get) {
    if (!TextFits(get.folder) || !TextFits(get.name) || get.bound < 0) return {};
    std::vector<std::uint8_t> out;
    PutBig(get.index, 4, out);
    PutText(get.folder, out);
    PutText(get.name, out);
    PutBig(static_cast<std::uint64_t>(get.bound), 8, out);
    return out;
}

std::array<std::uint8_t, 4> WriteAck(std::uint32_t count) {
    return {static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
            static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
}

std::array<std::uint8_t, 5> WriteResult(const Result& r) {
    return {static_cast<std::uint8_t>(r.index >> 24), static_cast<std::uint8_t>(r.index >> 16),
            static_cast<std::uint8_t>(r.index >> 8), static_cast<std::uint8_t>(r.index),
            static_cast<std::uint8_t>(r.result)};
}

std::optional<FileHead> ReadFileHead(std::span<const std::uint8_t> body) {
    Reader r(body);
    FileHead head;
    head.index = static_cast<std::uint32_t>(r.Big(4));
    head.folder = r.Text();
    head.name = r.Text();
    head.time = r.NonNegative64();
    head.size = r.NonNegative64();
    const auto codec = r.Big(1);
    if (!r.Done() || codec > static_cast<std::uint8_t>(Codec::Zstd)) return std::nullopt;
    head.codec = static_cast<Codec>(codec);
    return head;
}

std::optional<GetFile> ReadGetFile(std::span<const std::uint8_t> body) {
    Reader r(body);
    GetFile get;
    get.index = static_cast<std::uint32_t>(r.Big(4));
    get.folder = r.Text();
    get.name = r.Text();
    get.bound = r.NonNegative64();
    if (!r.Done()) return std::nullopt;
    return get;
}

std::optional<std::uint32_t> ReadAck(std::span<const std::uint8_t> body) {
    Reader r(body);
    const auto count = static_cast<std::uint32_t>(r.Big(4));
    if (!r.Done()) return std::nullopt;
    return count;
}

std::optional<Result> ReadResult(std::span<const std::uint8_t> body) {
    Reader r(body);
    Result result;
    result.index = static_cast<std::uint32_t>(r.Big(4));
    const auto code = r.Big(1);
    if (!r.Done() || code > kLastFileResult) return std::nullopt;
    result.result = static_cast<FileResult>(code);
    return result;
}

std::optional<std::string> ReadFileEnd(std::span<const std::uint8_t> body) {
    if (body.size() != kDigestLength) return std::nullopt;
    if (!std::all_of(body.begin(), body.end(),
                     [](std::uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return std::string(body.begin(), body.end());
}

void FrameCipher::Apply(std::span<std::uint8_t> body) {
    const std::uint32_t sequence = sequence_++;
    if (body.empty()) return;
    // Counter block: nonce, then direction and sequence, then the block's index, big-endian.
    std::uint8_t prefix[12];
    std::copy(nonce_.begin(), nonce_.end(), prefix);
    prefix[8] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(direction_) << 7 | ((sequence >> 24) & 0x7F));
    prefix[9] = static_cast<std::uint8_t>(sequence >> 16);
    prefix[10] = static_cast<std::uint8_t>(sequence >> 8);
    prefix[11] = static_cast<std::uint8_t>(sequence);
    // In pieces that stay in the first-level cache: the stream is written, encrypted and read once.
    constexpr std::size_t kPieceBlocks = 64;
    std::uint8_t stream[kPieceBlocks * 16];
    std::uint32_t index = 0;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t bytes = std::min(sizeof stream, body.size() - at);
        const std::size_t blocks = (bytes + 15) / 16;
        for (std::size_t i = 0; i < blocks; ++i, ++index) {
            std::uint8_t* block = stream + 16 * i;
            std::memcpy(block, prefix, sizeof prefix);
            block[12] = static_cast<std::uint8_t>(index >> 24);
            block[13] = static_cast<std::uint8_t>(index >> 16);
            block[14] = static_cast<std::uint8_t>(index >> 8);
            block[15] = static_cast<std::uint8_t>(index);
        }
        std::size_t written = 0;
        cipher_.EncryptBuffer(stream, blocks * 16, stream, written);
        std::uint8_t* out = body.data() + at;
        for (std::size_t i = 0; i < bytes; ++i) out[i] ^= stream[i];
        at += bytes;
    }
}

}  // namespace quillet::protocol::batch
