#pragma once
// The sending end of a delta transfer, on either side: reads the new version block by block (one
// buffer, never the whole file), compares each block with the receiver's digest of the block at
// the same place, and hands out runs of copies and the literal blocks that differ, hashing the
// whole as it reads.

#include "platform/file.h"
#include "protocol/delta_frames.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::batch {

class DeltaSource {
public:
    // The receiver's digest of a block below its version's block count, waiting for it; false
    // when it cannot come (the transfer broke off).
    using DigestOf = std::function<bool(std::int64_t index, BlockDigest& digest)>;
    using SendCopy = std::function<bool(const CopyRange&)>;
    using SendLiteral = std::function<bool(std::span<const std::uint8_t>)>;

    DeltaSource();

    struct Streamed {
        bool sent = false;        // false: a digest did not come or a send failed
        bool readError = false;
        bool grew = false;        // bytes past size were there
        std::int64_t total = 0;   // bytes read
        std::int64_t literal = 0;  // of those, bytes sent as literals
        std::string digest;       // MD5 of the bytes read, 32 lower-case hex digits
    };
    // Reads size bytes of file against a receiver's version of baseSize bytes.
    [[nodiscard]] Streamed Stream(platform::File& file, std::int64_t size, std::int64_t baseSize, const DigestOf& digestOf,
                                  const SendCopy& copy, const SendLiteral& literal);

private:
    std::int64_t ReadBlock(platform::File& file, std::size_t want);

    std::vector<std::uint8_t> block_;
};

}  // namespace quillet::protocol::batch
