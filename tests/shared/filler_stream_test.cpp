#include "shared/filler_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each fill writes exactly its count, whatever its offset into the 16-byte counter blocks.
TEST(FillerStreamTest, AFillWritesExactlyItsCount) {
    FillerStream filler;
    for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 63999u, 64000u}) {
        constexpr std::uint8_t kGuard = 0x5A;
        Bytes buffer(count + 32, kGuard);
        filler.Fill(buffer.data() + 16, count);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 16, [](std::uint8_t b) { return b == kGuard; }))
            << count;
        EXPECT_TRUE(std::all_of(buffer.end() - 16, buffer.end(), [](std::uint8_t b) { return b == kGuard; }))
            << count;
    }
}

// What a filler must not be: the same in two streams or two fills, or short of any byte value
// (a counter left unencrypted, a key of zeros).
TEST(FillerStreamTest, FillsNeverRepeatAndSpreadOverEveryByteValue) {
    FillerStream first, second;
    Bytes a(64000), b(64000), c(64000);
    first.Fill(a.data(), a.size());
    first.Fill(b.data(), b.size());
    second.Fill(c.data(), c.size());
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    for (std::size_t at = 0; at + 16 <= a.size(); at += 16)
        ASSERT_FALSE(std::equal(a.begin() + at, a.begin() + at + 16, b.begin() + at)) << at;

    std::array<int, 256> counts{};
    for (const Bytes* bytes : {&a, &b, &c})
        for (std::uint8_t v : *bytes) ++counts[v];
    // 750 of each value expected; an even spread stays far inside these bounds.
    EXPECT_GT(*std::min_element(counts.begin(), counts.end()), 500);
    EXPECT_LT(*std::max_element(counts.begin(), counts.end()), 1000);
}

}  // namespace
}  // namespace quillet
