#pragma once
// A file sent in a batch, by either end: read in chunks with one read ahead, so that the coder
// knows which chunk is the file's last, hashed as it is read.

#include "platform/file.h"
#include "protocol/batch_codec.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::batch {

class FileSource {
public:
    FileSource();

    // Reads the first chunk of file, of at most limit bytes in all; false on a read error.
    [[nodiscard]] bool Start(platform::File& file, std::int64_t limit = std::numeric_limits<std::int64_t>::max());
    // The first chunk, for the choice of codec.
    [[nodiscard]] std::span<const std::uint8_t> First() const;

    struct Streamed {
        bool sent = false;       // false: the coder or the connection failed
        bool readError = false;  // the file could not be read to its end
        std::int64_t total = 0;  // bytes read and sent
        std::string digest;      // MD5 of those bytes, 32 lower-case hex digits
    };
    // Codes every chunk (the first included) with encoder and hands the data bodies to send.
    [[nodiscard]] Streamed Stream(ChunkEncoder& encoder, const std::function<bool(std::span<const std::uint8_t>)>& send);

private:
    std::int64_t ReadChunk(std::vector<std::uint8_t>& into, std::int64_t left);

    platform::File* file_ = nullptr;
    std::int64_t limit_ = 0;
    std::int64_t first_ = 0;  // length of the chunk read by Start
    std::vector<std::uint8_t> chunk_;
    std::vector<std::uint8_t> next_;
};

}  // namespace quillet::protocol::batch
