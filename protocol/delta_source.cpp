#include "protocol/delta_source.h"

#include "protocol/block_digest.h"
#include "protocol/background_md5.h"

#include <algorithm>

namespace quillet::protocol::batch {
namespace {

constexpr std::int64_t kBlock = static_cast<std::int64_t>(kDeltaBlockSize);
// A run of equal blocks goes out once it covers 8 MiB: the receiver rebuilds close behind this
// end's reading instead of in long bursts, and sends more digests only as its output grows.
constexpr std::int64_t kLongestCopy = 64 * kBlock;

}  // namespace

DeltaSource::DeltaSource() : block_(kDeltaBlockSize) {}

std::int64_t DeltaSource::ReadBlock(platform::File& file, std::size_t want) {
    std::size_t total = 0;
    while (total < want) {
        const std::int64_t n = file.Read(block_.data() + total, want - total);
        if (n < 0) return -1;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(total);
}

DeltaSource::Streamed DeltaSource::Stream(platform::File& file, std::int64_t size, std::int64_t baseSize,
                                          const DigestOf& digestOf, const SendCopy& sendCopy,
                                          const SendLiteral& sendLiteral) {
    Streamed out;
    // The digest on a thread of its own: reading and comparing go on meanwhile.
    BackgroundMd5 md5;
    // Adjacent equal blocks travel as one copy.
    std::optional<CopyRange> run;
    const auto flush = [&] {
        if (!run) return true;
        const CopyRange copy = *run;
        run.reset();
        return sendCopy(copy);
    };
    const std::int64_t baseBlocks = BlockCount(baseSize);
    for (std::int64_t index = 0; out.total < size; ++index) {
        const std::int64_t n = ReadBlock(file, static_cast<std::size_t>(std::min(kBlock, size - out.total)));
        if (n <= 0) {
            out.readError = n < 0;
            break;
        }
        const std::span<const std::uint8_t> bytes(block_.data(), static_cast<std::size_t>(n));
        md5.Add(bytes);
        const std::int64_t at = out.total;
        bool same = false;
        if (index < baseBlocks) {
            BlockDigest theirs{};
            if (!digestOf(index, theirs)) return out;
            same = std::min(kBlock, baseSize - at) == n && DigestBlock(bytes) == theirs;
        }
        if (same) {
            if (run && run->offset + run->length == at && run->length < kLongestCopy) {
                run->length += n;
            } else {
                if (!flush()) return out;
                run = CopyRange{at, n};
            }
        } else {
            if (!flush() || !sendLiteral(bytes)) return out;
            out.literal += n;
        }
        out.total += n;
    }
    if (!flush()) return out;
    // A byte past the size shows a file that grew since it was measured.
    std::uint8_t more = 0;
    out.grew = !out.readError && out.total == size && file.Read(&more, 1) != 0;
    out.digest = md5.Final();
    out.sent = true;
    return out;
}

}  // namespace quillet::protocol::batch
