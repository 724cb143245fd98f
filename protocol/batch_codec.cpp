#include "protocol/batch_codec.h"

#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace quillet::protocol::batch {
namespace {

// Fast enough to keep up with the network and the disc; the ratio hardly grows at higher levels
// for the mixed data of a project.
constexpr int kLevel = 1;
// The encoder's window at level 1 for a file of unknown length: larger ones hardly pack better.
constexpr int kWindowLogMax = 19;
constexpr int kWindowLogMin = 10;  // zstd's smallest

// The rule of ChooseCodec; out receives the sample's frame (empty when it was not made).
Codec ChooseWith(ZSTD_CCtx* context, std::span<const std::uint8_t> firstChunk, std::vector<std::uint8_t>& out) {
    // A large file's first bytes tell as well as all of its first chunk.
    const std::span<const std::uint8_t> sample = firstChunk.first(std::min(firstChunk.size(), kCodecSample));
    out.clear();
    if (sample.empty() || context == nullptr) return Codec::Raw;
    out.resize(ZSTD_compressBound(sample.size()));
    const std::size_t n = ZSTD_compressCCtx(context, out.data(), out.size(), sample.data(), sample.size(), kLevel);
    if (ZSTD_isError(n)) {
        out.clear();
        return Codec::Raw;
    }
    out.resize(n);
    return n + sample.size() / 16 <= sample.size() ? Codec::Zstd : Codec::Raw;
}

}  // namespace

Codec ChooseCodec(std::span<const std::uint8_t> firstChunk) {
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    std::vector<std::uint8_t> out;
    return ChooseWith(context.get(), firstChunk, out);
}

int WindowLogFor(std::int64_t size) {
    int log = kWindowLogMin;
    while (log < kWindowLogMax && (std::int64_t{1} << log) < size) ++log;
    return log;
}

struct ChunkEncoder::State {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    Codec codec = Codec::Raw;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kChunkSize);
    // The last choice's whole first chunk and its frame; sampled is empty unless the chunk was
    // no longer than the sample.
    std::vector<std::uint8_t> sampled, sampleFrame;
    bool started = false;  // Encode has been called since Begin
    ~State() { ZSTD_freeCCtx(context); }
};

ChunkEncoder::ChunkEncoder() : state_(std::make_unique<State>()) {}
ChunkEncoder::~ChunkEncoder() = default;

Codec ChunkEncoder::Choose(std::span<const std::uint8_t> firstChunk) {
    State& s = *state_;
    const Codec codec = ChooseWith(s.context, firstChunk, s.sampleFrame);
    if (codec == Codec::Zstd && firstChunk.size() <= kCodecSample) {
        s.sampled.assign(firstChunk.begin(), firstChunk.end());
    } else {
        s.sampled.clear();
        s.sampleFrame.clear();
    }
    return codec;
}

bool ChunkEncoder::Begin(Codec codec, std::int64_t size) {
    state_->codec = codec;
    state_->started = false;
    if (codec == Codec::Raw) return true;
    if (state_->context == nullptr) return false;
    // The size is not pledged: a file that grows or shrinks while it is read must still code (and
    // then be dropped), and the frame then declares exactly this window.
    return !ZSTD_isError(ZSTD_CCtx_reset(state_->context, ZSTD_reset_session_only)) &&
           !ZSTD_isError(ZSTD_CCtx_setParameter(state_->context, ZSTD_c_compressionLevel, kLevel)) &&
           !ZSTD_isError(ZSTD_CCtx_setParameter(state_->context, ZSTD_c_windowLog, WindowLogFor(size)));
}

bool ChunkEncoder::Encode(std::span<const std::uint8_t> chunk, bool last,
                          const std::function<bool(std::span<const std::uint8_t>)>& piece) {
    if (state_->codec == Codec::Raw) {
        for (std::size_t at = 0; at < chunk.size(); at += kChunkSize)
            if (!piece(chunk.subspan(at, std::min(kChunkSize, chunk.size() - at)))) return false;
        return true;
    }
    State& s = *state_;
    const bool first = !s.started;
    s.started = true;
    // The whole file is the chunk the choice has coded already: that frame is the file's.
    if (first && last && !s.sampled.empty() && chunk.size() == s.sampled.size() &&
        std::equal(chunk.begin(), chunk.end(), s.sampled.begin())) {
        s.sampled.clear();
        for (std::size_t at = 0; at < s.sampleFrame.size(); at += kChunkSize)
            if (!piece(std::span<const std::uint8_t>(s.sampleFrame).subspan(at, std::min(kChunkSize, s.sampleFrame.size() - at))))
                return false;
        return true;
    }
    s.sampled.clear();
    ZSTD_inBuffer in{chunk.data(), chunk.size(), 0};
    const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_flush;
    for (;;) {
        ZSTD_outBuffer out{state_->out.data(), state_->out.size(), 0};
        const std::size_t left = ZSTD_compressStream2(state_->context, &out, &in, mode);
        if (ZSTD_isError(left)) return false;
        if (out.pos > 0 && !piece(std::span<const std::uint8_t>(state_->out.data(), out.pos))) return false;
        if (left == 0 && in.pos == in.size) return true;
    }
}

struct ChunkDecoder::State {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    Codec codec = Codec::Raw;
    std::uint64_t limit = 0;
    std::uint64_t produced = 0;
    bool complete = true;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kChunkSize);
    ~State() { ZSTD_freeDCtx(context); }
};

ChunkDecoder::ChunkDecoder() : state_(std::make_unique<State>()) {}
ChunkDecoder::~ChunkDecoder() = default;

bool ChunkDecoder::Begin(Codec codec, std::uint64_t limit) {
    State& s = *state_;
    s.codec = codec;
    s.limit = limit;
    s.produced = 0;
    s.complete = codec == Codec::Raw;
    if (codec == Codec::Raw) return true;
    // The encoder's largest window, whatever the size: our earlier encoders used it for every
    // file, and their small files must still be taken. That bounds what one stream costs.
    return s.context != nullptr && !ZSTD_isError(ZSTD_DCtx_reset(s.context, ZSTD_reset_session_only)) &&
           !ZSTD_isError(ZSTD_DCtx_setParameter(s.context, ZSTD_d_windowLogMax, kWindowLogMax));
}

bool ChunkDecoder::Decode(std::span<const std::uint8_t> body,
                          const std::function<bool(std::span<const std::uint8_t>)>& out) {
    State& s = *state_;
    if (s.codec == Codec::Raw) {
        if (body.size() > s.limit - s.produced) return false;
        s.produced += body.size();
        return out(body);
    }
    // Bytes after the end of the one frame are not part of the file.
    if (s.complete) return body.empty();
    ZSTD_inBuffer in{body.data(), body.size(), 0};
    for (;;) {
        ZSTD_outBuffer o{s.out.data(), s.out.size(), 0};
        const std::size_t hint = ZSTD_decompressStream(s.context, &o, &in);
        if (ZSTD_isError(hint)) return false;
        if (o.pos > s.limit - s.produced) return false;
        s.produced += o.pos;
        if (o.pos > 0 && !out(std::span<const std::uint8_t>(s.out.data(), o.pos))) return false;
        if (hint == 0) {
            s.complete = true;
            return in.pos == in.size;
        }
        // Output that filled the buffer may hold more back; otherwise the input is used up.
        if (in.pos == in.size && o.pos < o.size) return true;
    }
}

bool ChunkDecoder::Complete() const { return state_->complete; }
std::uint64_t ChunkDecoder::Produced() const { return state_->produced; }

}  // namespace quillet::protocol::batch
