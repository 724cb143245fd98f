#include "protocol/block_digest.h"

#include <cstring>

namespace quillet::protocol::batch {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

constexpr std::uint64_t Rotate(std::uint64_t v, int bits) { return v << bits | v >> (64 - bits); }

// Each step is a bijection of the lane for a fixed word, so two blocks that differ in one word
// never meet in that lane.
constexpr std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return Rotate(lane + word * kPrime2, 31) * kPrime1;
}

constexpr std::uint64_t Mix(std::uint64_t v) {
    v ^= v >> 33;
    v *= kPrime2;
    v ^= v >> 29;
    v *= kPrime3;
    v ^= v >> 32;
    return v;
}

std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
    return w;
}

}  // namespace

BlockDigest DigestBlock(std::span<const std::uint8_t> block) {
    std::uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const std::uint8_t* p = block.data();
    std::size_t left = block.size();
    for (; left >= 32; p += 32, left -= 32)
        for (int i = 0; i < 4; ++i) lane[i] = Round(lane[i], Word(p + 8 * i));
    // The tail, padded with zeros; the length below tells it from real zeros.
    std::uint8_t tail[32] = {};
    std::memcpy(tail, p, left);
    for (int i = 0; i < 4; ++i) lane[i] = Round(lane[i], Word(tail + 8 * i));
    const std::uint64_t length = block.size();
    const std::uint64_t a = Mix(lane[0] ^ Rotate(lane[2], 17) ^ length);
    const std::uint64_t b = Mix(lane[1] ^ Rotate(lane[3], 29) ^ (length * kPrime3));
    const std::uint64_t c = Mix(a + lane[3] * kPrime1);
    const std::uint64_t d = Mix(b + lane[0] * kPrime2 + a);
    BlockDigest out{};
    for (int i = 0; i < 8; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c >> (8 * i));
        out[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(d >> (8 * i));
    }
    return out;
}

}  // namespace quillet::protocol::batch
