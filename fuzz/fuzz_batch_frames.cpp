// What arrives in a batch, a batch of changes or a watch of changes: the frame stream (headers, lengths, the key stream), every body reader,
// and the decoder of a file's coded bytes with its size bound. The first byte picks the part.
#include "protocol/batch_channel.h"
#include "protocol/batch_codec.h"
#include "protocol/batch_frames.h"
#include "protocol/change_frames.h"
#include "protocol/push_frames.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

namespace batch = quillet::protocol::batch;

// Hands the input out in pieces of varying size, as a socket would.
class MemoryLink : public batch::BatchLink {
public:
    explicit MemoryLink(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Send(std::span<const std::uint8_t>) override { return true; }
    std::size_t ReceiveSome(std::span<std::uint8_t> out, int, bool& closed) override {
        if (at_ == bytes_.size()) {
            closed = true;
            return 0;
        }
        const std::size_t n = std::min({out.size(), bytes_.size() - at_, std::size_t{1} + (at_ * 7919) % 70000});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, out.begin());
        at_ += n;
        return n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

void ReadBodies(std::span<const std::uint8_t> body) {
    (void)batch::ReadFileHead(body);
    (void)batch::ReadGetFile(body);
    (void)batch::ReadAck(body);
    (void)batch::ReadResult(body);
    (void)batch::ReadFileEnd(body);
    (void)quillet::protocol::push::ReadChanged(body);
    namespace changes = quillet::protocol::changes;
    // What reads back must write to the very same bytes.
    if (const auto d = changes::ReadDeleteFile(body); d && changes::WriteDeleteFile(*d) != std::vector(body.begin(), body.end()))
        __builtin_trap();
    if (const auto m = changes::ReadMoveFile(body); m && changes::WriteMoveFile(*m) != std::vector(body.begin(), body.end()))
        __builtin_trap();
    if (const auto s = changes::ReadSameFile(body); s && changes::WriteSameFile(*s) != std::vector(body.begin(), body.end()))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    const std::span<const std::uint8_t> rest(bytes);
    switch (data[0] % 3) {
        case 0: {
            static const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            quillet::CRijndael cipher;
            cipher.SetKey(key, 16, 16);
            MemoryLink link(rest);
            batch::BatchChannel channel(link, cipher, batch::Nonce{}, batch::Direction::ServerToClient);
            batch::Frame frame;
            for (int i = 0; i < 10000 && channel.Next(frame, 0) == batch::Arrival::Frame; ++i) ReadBodies(frame.body);
            break;
        }
        case 1:
            ReadBodies(rest);
            (void)batch::ParseHeader(rest);
            break;
        case 2: {
            batch::ChunkDecoder decoder;
            const std::uint64_t limit = rest.empty() ? 0 : rest[0] * 4096u;
            if (!decoder.Begin(batch::Codec::Zstd, limit)) break;
            std::uint64_t total = 0;
            for (std::size_t at = 0; at < rest.size(); at += 4096) {
                const bool ok = decoder.Decode(rest.subspan(at, std::min<std::size_t>(4096, rest.size() - at)),
                                               [&](std::span<const std::uint8_t> out) {
                                                   total += out.size();
                                                   return true;
                                               });
                if (!ok) break;
            }
            if (total > limit) __builtin_trap();  // the bound is what the decoder promises
            break;
        }
    }
    return 0;
}
