#include "shared/md5.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet {
namespace {

struct Rfc1321Case {
    std::string input;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5, and a long input over many blocks.
const Rfc1321Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

TEST(Md5Test, HashBytesAndHashTextGiveTheRfc1321Digests) {
    CMD5 md5;
    for (const auto& c : kRfc1321) {
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(md5.HashBytes(c.input.data(), c.input.size()), c.digest);
        EXPECT_EQ(md5.LastDigest(), c.digest);
        EXPECT_EQ(md5.HashText(c.input), c.digest);
    }
}

TEST(Md5Test, FeedingInPiecesOfAnySizeGivesTheSameDigest) {
    std::mt19937 rng(1);
    std::string data(3000, '\0');
    for (auto& ch : data) ch = static_cast<char>(rng());
    // Lengths around the padding boundaries (55, 56, 63, 64) and several blocks.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 3000u}) {
        SCOPED_TRACE(length);
        std::uint8_t whole[16], pieces[16];
        Md5 a;
        a.Update(data.data(), length);
        a.Final(whole);
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u}) {
            Md5 b;
            for (std::size_t pos = 0; pos < length; pos += piece) {
                b.Update(data.data() + pos, std::min(piece, length - pos));
            }
            b.Final(pieces);
            EXPECT_EQ(HexLower(pieces, 16), HexLower(whole, 16)) << "piece " << piece;
        }
    }
}

TEST(Md5Test, ResetStartsANewDigest) {
    Md5 md5;
    md5.Update("junk", 4);
    md5.Reset();
    md5.Update("abc", 3);
    std::uint8_t digest[16];
    md5.Final(digest);
    EXPECT_EQ(HexLower(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, HexLowerWritesTwoLowerCaseDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    EXPECT_EQ(HexLower(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(HexLower(bytes, 0), "");
}

TEST(Md5Test, HashTextOfOrdinaryTextIsTheDigestOfItsUtf8Bytes) {
    // 128-unit pieces: ASCII, two-byte and three-byte characters, and a surrogate pair whose halves
    // stay in one piece, over several pieces.
    const std::string texts[] = {
        std::string(300, 'x'),
        [] { std::string s; for (int i = 0; i < 200; ++i) s += "\xc3\xbc"; return s; }(),  // ü: 400 bytes
        [] { std::string s; for (int i = 0; i < 300; ++i) s += "\xe6\x96\x87"; return s; }(),  // 文: 3 bytes
        std::string(126, 'a') + "\xf0\x9f\x98\x80" + std::string(10, 'b'),  // pair at units 126-127
    };
    CMD5 md5;
    for (const auto& text : texts) {
        EXPECT_EQ(md5.HashText(text), CMD5().HashBytes(text.data(), text.size()));
    }
}

TEST(Md5Test, HashTextTurnsTheHalvesOfASurrogatePairSplitByAPieceBoundaryIntoReplacementCharacters) {
    const std::string text = std::string(127, 'a') + "\xf0\x9f\x98\x80" + "z";  // pair at 127-128
    const std::string fed = std::string(127, 'a') + "\xef\xbf\xbd\xef\xbf\xbd" + "z";
    CMD5 md5;
    EXPECT_EQ(md5.HashText(text), CMD5().HashBytes(fed.data(), fed.size()));
    EXPECT_NE(md5.HashText(text), CMD5().HashBytes(text.data(), text.size()));
}

TEST(Md5Test, HashTextHashesIllFormedUtf8AsReplacementCharacters) {
    const std::string text = "a\xff" "b";
    const std::string fed = "a\xef\xbf\xbd" "b";
    EXPECT_EQ(CMD5().HashText(text), CMD5().HashBytes(fed.data(), fed.size()));
}

class Md5FileTest : public ::testing::Test {
protected:
    test::TempFolder dir_;
    CMD5 md5_;
};

TEST_F(Md5FileTest, AMissingFileGivesAnEmptyText) {
    md5_.HashText("abc");
    EXPECT_EQ(md5_.HashFile(dir_ / "missing"), "");
    EXPECT_EQ(md5_.LastDigest(), "");
    EXPECT_EQ(md5_.HashFile(dir_.Path()), "");  // a folder cannot be opened as a file
}

TEST_F(Md5FileTest, HashFileIsTheDigestOfTheWholeContent) {
    std::mt19937 rng(2);
    for (std::size_t length : {0u, 3u, 511u, 512u, 513u, 65536u, 65537u, 300001u}) {
        SCOPED_TRACE(length);
        std::string content(length, '\0');
        for (auto& ch : content) ch = static_cast<char>(rng());
        std::string path = dir_.Write("f" + std::to_string(length), content);
        EXPECT_EQ(md5_.HashFile(path), CMD5().HashBytes(content.data(), content.size()));
        EXPECT_EQ(md5_.LastDigest().size(), 32u);
    }
    EXPECT_EQ(md5_.HashFile(dir_.Write("abc", "abc")), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace quillet
