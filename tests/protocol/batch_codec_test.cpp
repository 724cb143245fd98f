// The codec a batch gives a file: decided by the file's first bytes.

#include "protocol/batch_codec.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillet::protocol::batch
