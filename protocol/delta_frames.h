#pragma once
// The frames of a delta transfer ("DeltaPut"), on the framing of batch_frames.h: a large file
// that changed travels as the blocks that differ from the version the receiver holds. The
// receiver names its version by size and block digests; the sender answers with an instruction
// stream that rebuilds the new file in order: copy a range of the receiver's version, or take
// literal bytes (Data frames). The whole-file digest of the result decides, as for any transfer.
//
// Blocks are fixed: block i of a file is its bytes [i * kDeltaBlockSize, (i + 1) * kDeltaBlockSize),
// the last one shorter. The copy instruction names any range of the old version, so a sender
// that matches at other offsets needs no new frame.

#include "protocol/batch_frames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillet::protocol::batch {

// A literal block fits one data frame uncoded.
inline constexpr std::size_t kDeltaBlockSize = kChunkSize;
inline constexpr std::size_t kBlockDigestSize = 16;
inline constexpr std::size_t kDigestsPerFrame = 512;
// The receiver sends digests at most this many blocks ahead of the output it has rebuilt; the
// sender holds no more than that (plus one frame) unread.
inline constexpr std::size_t kDigestsAhead = 4096;

using BlockDigest = std::array<std::uint8_t, kBlockDigestSize>;

struct DeltaBase {
    std::int64_t size = 0;  // bytes of the receiver's version
};
struct BlockDigests {
    std::uint32_t first = 0;  // index of the first block
    std::vector<BlockDigest> digests;
};
struct CopyRange {
    std::int64_t offset = 0;  // in the old version
    std::int64_t length = 0;  // at least 1
};

// Whether a body length fits a delta frame type (false for other types).
[[nodiscard]] bool DeltaBodyFits(Type type, std::uint32_t length);

// Writers give an empty vector for values out of range (a negative size, an empty run or one of
// more than kDigestsPerFrame, a copy of nothing or past what a file can hold).
[[nodiscard]] std::vector<std::uint8_t> WriteDeltaBase(const DeltaBase& base);
[[nodiscard]] std::vector<std::uint8_t> WriteBlockDigests(const BlockDigests& run);
[[nodiscard]] std::vector<std::uint8_t> WriteCopyRange(const CopyRange& copy);

// Readers take the whole body and check every value (lengths, counts, non-negative numbers, a copy
// whose end does not overflow); the caller checks them against the files at hand.
[[nodiscard]] std::optional<DeltaBase> ReadDeltaBase(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<BlockDigests> ReadBlockDigests(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<CopyRange> ReadCopyRange(std::span<const std::uint8_t> body);

// The number of blocks of a file of size bytes.
[[nodiscard]] constexpr std::int64_t BlockCount(std::int64_t size) {
    return size <= 0 ? 0 : (size + static_cast<std::int64_t>(kDeltaBlockSize) - 1) / static_cast<std::int64_t>(kDeltaBlockSize);
}

}  // namespace quillet::protocol::batch
