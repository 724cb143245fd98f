// The codec a batch gives a file: decided by the file's first bytes.

#include "protocol/batch_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillet::protocol::batch {
namespace {

std::vector<std::uint8_t> Random(std::size_t n, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
    return bytes;
}

std::vector<std::uint8_t> Text(std::size_t n) {
    const std::string line = "Quarterly figures, region north: 1200 units, 14 % up on the year.\n";
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < n) bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.resize(n);
    return bytes;
}

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BatchCodecTest, TheFirstBytesOfTheChunkDecideTheCodec) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> chunk;
        Codec codec;
    } cases[] = {
        {"empty", {}, Codec::Raw},
        {"text", Text(kChunkSize), Codec::Zstd},
        {"a short text", Text(300), Codec::Zstd},
        {"random bytes", Random(kChunkSize, 1), Codec::Raw},
        {"random bytes, then text", Joined(Random(kCodecSample, 2), Text(kChunkSize - kCodecSample)), Codec::Raw},
        {"text, then random bytes", Joined(Text(kCodecSample), Random(kChunkSize - kCodecSample, 3)), Codec::Zstd},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseCodec(c.chunk), c.codec) << c.what;
}

// The encoder's own choice agrees with ChooseCodec, and what it then sends decodes to the file:
// the frame the choice made of a small file, and never that frame for other bytes.
TEST(BatchCodecTest, WhatTheEncoderChoseAndSentDecodesToTheFile) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> sampled;  // the first chunk the choice saw
        std::vector<std::uint8_t> sent;     // the bytes then coded, in chunks
    } cases[] = {
        {"a short text", Text(300), Text(300)},
        {"a text of the sample's length", Text(kCodecSample), Text(kCodecSample)},
        {"a text longer than the sample", Text(kCodecSample + 1), Text(kCodecSample + 1)},
        {"a text of several chunks", Text(kChunkSize), Text(3 * kChunkSize + 5)},
        {"random bytes", Random(500, 4), Random(500, 4)},
        {"other bytes than the ones chosen on", Text(300), Text(299)},
        {"a file whose only chunk was not its last", Text(300), Joined(Text(300), Text(300))},
    };
    ChunkEncoder encoder;  // one for all, as a batch uses it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Codec codec = encoder.Choose(c.sampled);
        EXPECT_EQ(codec, ChooseCodec(c.sampled));
        ASSERT_TRUE(encoder.Begin(codec, static_cast<std::int64_t>(c.sent.size())));
        std::vector<std::vector<std::uint8_t>> bodies;
        // The first chunk as the choice saw it, the rest of the file after it.
        const std::size_t first = std::min(c.sampled.size(), c.sent.size());
        for (std::size_t at = 0; at < c.sent.size();) {
            const std::size_t n = at == 0 ? first : std::min(kChunkSize, c.sent.size() - at);
            ASSERT_TRUE(encoder.Encode(std::span(c.sent).subspan(at, n), at + n == c.sent.size(),
                                       [&](std::span<const std::uint8_t> piece) {
                                           bodies.emplace_back(piece.begin(), piece.end());
                                           return true;
                                       }));
            at += n;
        }
        ChunkDecoder decoder;
        ASSERT_TRUE(decoder.Begin(codec, c.sent.size()));
        std::vector<std::uint8_t> out;
        for (const auto& body : bodies)
            ASSERT_TRUE(decoder.Decode(body, [&](std::span<const std::uint8_t> bytes) {
                out.insert(out.end(), bytes.begin(), bytes.end());
                return true;
            }));
        EXPECT_TRUE(decoder.Complete());
        EXPECT_EQ(out, c.sent);
    }
}

// Our own frames always pass a decoder bound by the file's size, however small the file, and
// also when the file shrank while it was read; one that grew fails only for its length.
TEST(BatchCodecTest, OurFramesDecodeForTheirDeclaredSize) {
    const struct {
        std::size_t declared, actual;
    } cases[] = {{300, 300}, {4096, 4096}, {4097, 4097}, {100000, 100000}, {600000, 600000},
                 {3 * kChunkSize + 7, 3 * kChunkSize + 7}, {2 * 1024 * 1024, 2 * 1024 * 1024},
                 {5000, 9000}, {9000, 5000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.declared << " declared, " << k.actual << " read");
        const std::vector<std::uint8_t> text = Text(k.actual);
        ChunkEncoder encoder;
        ASSERT_TRUE(encoder.Begin(Codec::Zstd, static_cast<std::int64_t>(k.declared)));
        std::vector<std::vector<std::uint8_t>> bodies;
        for (std::size_t at = 0; at < text.size() || at == 0; at += kChunkSize) {
            const std::size_t n = std::min(kChunkSize, text.size() - at);
            ASSERT_TRUE(encoder.Encode(std::span(text).subspan(at, n), at + n == text.size(),
                                       [&](std::span<const std::uint8_t> piece) {
                                           bodies.emplace_back(piece.begin(), piece.end());
                                           return true;
                                       }));
        }
        // A file that grew is refused for its size, never for its window.
        ChunkDecoder decoder;
        ASSERT_TRUE(decoder.Begin(Codec::Zstd, k.declared));
        std::vector<std::uint8_t> out;
        bool decoded = true;
        for (const auto& body : bodies)
            decoded = decoded && decoder.Decode(body, [&](std::span<const std::uint8_t> bytes) {
                out.insert(out.end(), bytes.begin(), bytes.end());
                return true;
            });
        EXPECT_EQ(decoded, k.actual <= k.declared);
        if (k.actual <= k.declared) {
            EXPECT_TRUE(decoder.Complete());
            EXPECT_EQ(out, text);
        } else {
            EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(out.size())), out);
        }
    }
}

}  // namespace
}  // namespace quillet::protocol::batch
