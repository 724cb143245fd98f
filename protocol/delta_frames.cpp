#include "protocol/delta_frames.h"

#include "protocol/frame_fields.h"

#include <algorithm>
#include <limits>

namespace quillet::protocol::batch {
namespace {

using fields::PutBig;

std::uint64_t GetBig(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
constexpr std::size_t kDigestsHead = 4;

}  // namespace

bool DeltaBodyFits(Type type, std::uint32_t length) {
    switch (type) {
        case Type::DeltaBase: return length == 8;
        case Type::BlockDigests:
            return length > kDigestsHead && length <= kDigestsHead + kDigestsPerFrame * kBlockDigestSize &&
                   (length - kDigestsHead) % kBlockDigestSize == 0;
        case Type::CopyRange: return length == 16;
        default: return false;
    }
}

std::vector<std::uint8_t> WriteDeltaBase(const DeltaBase& base) {
    if (base.size < 0) return {};
    std::vector<std::uint8_t> out;
    PutBig(static_cast<std::uint64_t>(base.size), 8, out);
    return out;
}

std::vector<std::uint8_t> WriteBlockDigests(const BlockDigests& run) {
    if (run.digests.empty() || run.digests.size() > kDigestsPerFrame ||
        run.first > std::numeric_limits<std::uint32_t>::max() - run.digests.size())
        return {};
    std::vector<std::uint8_t> out;
    PutBig(run.first, 4, out);
    for (const BlockDigest& d : run.digests) out.insert(out.end(), d.begin(), d.end());
    return out;
}

std::vector<std::uint8_t> WriteCopyRange(const CopyRange& copy) {
    if (copy.offset < 0 || copy.length <= 0 ||
        static_cast<std::uint64_t>(copy.offset) > kInt64Max - static_cast<std::uint64_t>(copy.length))
        return {};
    std::vector<std::uint8_t> out;
    PutBig(static_cast<std::uint64_t>(copy.offset), 8, out);
    PutBig(static_cast<std::uint64_t>(copy.length), 8, out);
    return out;
}

std::optional<DeltaBase> ReadDeltaBase(std::span<const std::uint8_t> body) {
    if (!DeltaBodyFits(Type::DeltaBase, static_cast<std::uint32_t>(std::min<std::size_t>(body.size(), UINT32_MAX))))
        return std::nullopt;
    const std::uint64_t size = GetBig(body, 0, 8);
    if (size > kInt64Max) return std::nullopt;
    return DeltaBase{static_cast<std::int64_t>(size)};
}

std::optional<BlockDigests> ReadBlockDigests(std::span<const std::uint8_t> body) {
    if (!DeltaBodyFits(Type::BlockDigests, static_cast<std::uint32_t>(std::min<std::size_t>(body.size(), UINT32_MAX))))
        return std::nullopt;
    BlockDigests run;
    run.first = static_cast<std::uint32_t>(GetBig(body, 0, 4));
    const std::size_t count = (body.size() - kDigestsHead) / kBlockDigestSize;
    if (run.first > std::numeric_limits<std::uint32_t>::max() - count) return std::nullopt;
    run.digests.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(kDigestsHead + i * kBlockDigestSize), kBlockDigestSize,
                    run.digests[i].begin());
    return run;
}

std::optional<CopyRange> ReadCopyRange(std::span<const std::uint8_t> body) {
    if (body.size() != 16) return std::nullopt;
    const std::uint64_t offset = GetBig(body, 0, 8);
    const std::uint64_t length = GetBig(body, 8, 8);
    if (offset > kInt64Max || length == 0 || length > kInt64Max - offset) return std::nullopt;
    return CopyRange{static_cast<std::int64_t>(offset), static_cast<std::int64_t>(length)};
}

}  // namespace quillet::protocol::batch
