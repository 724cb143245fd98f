// The bodies of a delta transfer: the receiver's base and block digests, the sender's copies.
// Whatever a reader takes must write back to the same bytes, and every copy it gives must end
// within what a file can hold.
#include "protocol/delta_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace {

namespace batch = quillet::protocol::batch;

bool Same(const std::vector<std::uint8_t>& written, std::span<const std::uint8_t> body) {
    return written.size() == body.size() && std::equal(written.begin(), written.end(), body.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> body(data, size);
    if (const auto base = batch::ReadDeltaBase(body); base && (base->size < 0 || !Same(batch::WriteDeltaBase(*base), body)))
        __builtin_trap();
    if (const auto run = batch::ReadBlockDigests(body)) {
        if (run->digests.empty() || run->digests.size() > batch::kDigestsPerFrame ||
            !Same(batch::WriteBlockDigests(*run), body))
            __builtin_trap();
    }
    if (const auto copy = batch::ReadCopyRange(body)) {
        if (copy->offset < 0 || copy->length <= 0 ||
            copy->offset > std::numeric_limits<std::int64_t>::max() - copy->length ||
            !Same(batch::WriteCopyRange(*copy), body))
            __builtin_trap();
    }
    for (const batch::Type type : {batch::Type::DeltaBase, batch::Type::BlockDigests, batch::Type::CopyRange})
        (void)batch::DeltaBodyFits(type, static_cast<std::uint32_t>(size));
    return 0;
}
