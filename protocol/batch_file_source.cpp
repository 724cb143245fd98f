#include "protocol/batch_file_source.h"

#include "protocol/batch_frames.h"
#include "shared/md5.h"

#include <algorithm>
#include <utility>

namespace quillet::protocol::batch {

FileSource::FileSource() : chunk_(kChunkSize), next_(kChunkSize) {}

std::int64_t FileSource::ReadChunk(std::vector<std::uint8_t>& into, std::int64_t left) {
    const std::size_t want = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(into.size())));
    std::size_t total = 0;
    while (total < want) {
        const std::int64_t n = file_->Read(into.data() + total, want - total);
        if (n < 0) return -1;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(total);
}

bool FileSource::Start(platform::File& file, std::int64_t limit) {
    file_ = &file;
    limit_ = limit;
    first_ = ReadChunk(chunk_, limit_);
    return first_ >= 0;
}

std::span<const std::uint8_t> FileSource::First() const {
    return {chunk_.data(), static_cast<std::size_t>(std::max<std::int64_t>(first_, 0))};
}

FileSource::Streamed FileSource::Stream(ChunkEncoder& encoder,
                                        const std::function<bool(std::span<const std::uint8_t>)>& send) {
    Streamed out;
    Md5 md5;
    std::int64_t n = first_;
    for (;;) {
        out.total += n;
        const std::int64_t m = out.readError ? 0 : ReadChunk(next_, limit_ - out.total);
        if (m < 0) out.readError = true;
        const bool last = m <= 0;
        const std::span<const std::uint8_t> current(chunk_.data(), static_cast<std::size_t>(n));
        md5.Update(current.data(), current.size());
        if (!encoder.Encode(current, last, send)) return out;
        if (last) break;
        std::swap(chunk_, next_);
        n = m;
    }
    std::uint8_t digest[16];
    md5.Final(digest);
    out.digest = HexLower(digest, sizeof digest);
    out.sent = true;
    return out;
}

}  // namespace quillet::protocol::batch
