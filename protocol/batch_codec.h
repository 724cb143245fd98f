#pragma once
// The coding of a batched file's bytes: raw, or one zstd frame cut into pieces of at most one
// chunk each. The sender picks the codec from the file's first chunk (a chunk that zstd does not
// shrink travels raw, and so does the rest of that file); the receiver never produces more than the
// size the head announced.

#include "protocol/batch_frames.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace quillet::protocol::batch {

// The first bytes of a file that decide its codec.
inline constexpr std::size_t kCodecSample = 16 * 1024;

// Raw when zstd does not save at least a sixteenth of the chunk's first kCodecSample bytes.
[[nodiscard]] Codec ChooseCodec(std::span<const std::uint8_t> firstChunk);

// The zstd window (log2 of its bytes) for a file of size bytes: the encoder's, at most 2^19 and
// no larger than the file needs. A decoder refuses a frame that asks for more, so what a peer can
// make it hold is bounded by the size it declared.
[[nodiscard]] int WindowLogFor(std::int64_t size);

class ChunkEncoder {
public:
    ChunkEncoder();
    ~ChunkEncoder();
    ChunkEncoder(const ChunkEncoder&) = delete;
    ChunkEncoder& operator=(const ChunkEncoder&) = delete;

    // ChooseCodec with this encoder's context. A first chunk no longer than the sample is coded
    // whole by the choice, and that frame is what Encode sends for it when it is the file's only
    // chunk: a small file is compressed once, not twice.
    [[nodiscard]] Codec Choose(std::span<const std::uint8_t> firstChunk);
    // Starts a file of size bytes (its window follows from it); false when the codec cannot be
    // set up.
    [[nodiscard]] bool Begin(Codec codec, std::int64_t size);
    // Codes one chunk (last: the file's final one, which may be empty) and calls piece for every
    // data body, each 1 to kBodyMax bytes. false when the coder fails or piece does.
    [[nodiscard]] bool Encode(std::span<const std::uint8_t> chunk, bool last,
                              const std::function<bool(std::span<const std::uint8_t>)>& piece);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class ChunkDecoder {
public:
    ChunkDecoder();
    ~ChunkDecoder();
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;

    // Starts a file of at most limit bytes, coded with a window of at most 2^19 bytes.
    [[nodiscard]] bool Begin(Codec codec, std::uint64_t limit);
    // Decodes one data body and hands the bytes to out in pieces. false when the body is not valid
    // for the codec, would bring more than the limit, or out fails.
    [[nodiscard]] bool Decode(std::span<const std::uint8_t> body,
                              const std::function<bool(std::span<const std::uint8_t>)>& out);
    // Whether the coded stream is complete (a zstd frame ended; raw: always).
    [[nodiscard]] bool Complete() const;
    [[nodiscard]] std::uint64_t Produced() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillet::protocol::batch
