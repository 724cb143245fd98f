#include "shared/utf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillet {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

const Utf8Case kUtf8Cases[] = {
    {"Empty", "", u""},
    {"Ascii", "abc", u"abc"},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"TwoBytes", "Gr\xc3\xbc\xc3\x9f" "e", u"Gr\u00fc\u00dfe"},
    {"ThreeBytes", "\xe2\x82\xac", u"\u20ac"},
    {"FourBytes", "\xf0\x9f\x98\x80", u"\U0001F600"},
    {"HighestCodePoint", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    {"LoneContinuation", "a\x80z", u"a\uFFFDz"},
    {"InvalidLeadBytes", "\xc0\xc1\xf5\xff", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"OverlongTwoBytes", "\xc0\xaf", u"\uFFFD\uFFFD"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"BeyondU10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"TruncatedAtEnd", "ab\xe2\x82", u"ab\uFFFD"},
    {"TruncatedFourAtEnd", "\xf0\x9f\x98", u"\uFFFD"},
    {"TruncatedBeforeAscii", "\xe2\x28\xa1", u"\uFFFD(\uFFFD"},
    {"LeadAlone", "\xc3", u"\uFFFD"},
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8ConversionTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ConversionTest, Utf8ToUtf16GivesTheExpectedUnits) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

TEST_P(Utf8ConversionTest, Utf16LengthCountsTheUnitsWithoutConverting) {
    EXPECT_EQ(Utf16Length(GetParam().utf8), GetParam().utf16.size());
}

TEST_P(Utf8ConversionTest, BackToUtf8IsWellFormedAndStable) {
    std::string back = Utf16ToUtf8(Utf8ToUtf16(GetParam().utf8));
    EXPECT_EQ(Utf8ToUtf16(back), GetParam().utf16);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(back)), back);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ConversionTest, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UtfTest, WellFormedUtf8ComesBackUnchanged) {
    const std::string texts[] = {"", "plain", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80 \xe6\x96\x87"};
    for (const auto& text : texts) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

TEST(UtfTest, Utf16ToUtf8TurnsLoneSurrogatesIntoReplacementCharacters) {
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {std::u16string(1, char16_t{0xD83D}), "\xef\xbf\xbd"},
        {std::u16string(1, char16_t{0xDE00}), "\xef\xbf\xbd"},
        {std::u16string{char16_t{0xD83D}, u'a'}, "\xef\xbf\xbd" "a"},
        {std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}, "\xef\xbf\xbd\xef\xbf\xbd"},
        {std::u16string{char16_t{0xD83D}, char16_t{0xDE00}}, "\xf0\x9f\x98\x80"},
        {u"\u00fc\u0800\uffff", "\xc3\xbc\xe0\xa0\x80\xef\xbf\xbf"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

}  // namespace
}  // namespace quillet
