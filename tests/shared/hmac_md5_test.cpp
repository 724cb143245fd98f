#include "shared/hmac_md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

// The test cases of RFC 2202, section 2: short and long keys, short and long data.
TEST(HmacMd5Test, GivesTheRfc2202Tags) {
    Bytes counting;
    for (std::uint8_t i = 1; i <= 25; ++i) counting.push_back(i);
    const struct Case {
        Bytes key;
        Bytes data;
        const char* tag;
    } cases[] = {
        {Repeat(0x0B, 16), Text("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
        {Text("Jefe"), Text("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
        {Repeat(0xAA, 16), Repeat(0xDD, 50), "56be34521d144c88dbb8c733f0e8b3f6"},
        {counting, Repeat(0xCD, 50), "697eaf0aca3a3aea3a75164746ffaa79"},
        {Repeat(0x0C, 16), Text("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c"},
        {Repeat(0xAA, 80), Text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {Repeat(0xAA, 80), Text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const Case& k : cases) {
        HmacMd5 whole(k.key);
        whole.Update(k.data);
        const HmacMd5Tag tag = whole.Final();
        EXPECT_EQ(HexLower(tag.data(), tag.size()), k.tag);
        // Fed in two pieces, the same tag.
        HmacMd5 pieces(k.key);
        const std::span<const std::uint8_t> data(k.data);
        pieces.Update(data.first(data.size() / 3));
        pieces.Update(data.subspan(data.size() / 3));
        EXPECT_EQ(pieces.Final(), tag) << k.tag;
    }
}

TEST(HmacMd5Test, SameTagTellsEveryDifferingByte) {
    HmacMd5Tag a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_TRUE(SameTag(a, a));
    for (std::size_t i = 0; i < a.size(); ++i) {
        HmacMd5Tag b = a;
        b[i] ^= 0x80;
        EXPECT_FALSE(SameTag(a, b)) << i;
    }
}

}  // namespace
}  // namespace quillet
