#include "shared/text_forms.h"

#include "shared/md5.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

// A site of our own, so that the expectations do not hang on the built-in values.
SiteSettings TestSite() {
    SiteSettings site = SiteSettings::BuiltIn();
    site.storedTextKey = "T3stKeyForTexts9";
    site.storedTextMask = 0x5a;
    site.passwordSaltPrefix = "Pre7fix";
    site.passwordSaltSuffix = "Suf5x";
    return site;
}

// A UTF-8 text of exactly n bytes that mixes one-, two-, three- and four-byte characters.
std::string TextOfBytes(std::size_t n, unsigned seed) {
    static const char* const kPieces[] = {"a", "Z", "7", " ", "\xc3\xbc", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < n) {
        std::string piece = kPieces[rng() % std::size(kPieces)];
        if (text.size() + piece.size() > n) piece = "x";
        text += piece;
    }
    return text;
}

bool IsLowerHex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

TEST(TextFormsTest, EmptyTextsStayEmpty) {
    EXPECT_EQ(EncryptText("", TestSite()), "");
    EXPECT_EQ(DecryptText("", TestSite()), "");
}

TEST(TextFormsTest, StoredFormHasThirtyTwoHexCharactersPerStartedBlockOfTheRecord) {
    const struct {
        std::size_t bytes;
        std::size_t hex;
    } cases[] = {{1, 32}, {15, 32}, {16, 64}, {31, 64}, {32, 96}, {127, 256}, {255, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string stored = EncryptText(TextOfBytes(c.bytes, 1), TestSite());
        EXPECT_EQ(stored.size(), c.hex);
        EXPECT_TRUE(IsLowerHex(stored));
    }
}

TEST(TextFormsTest, EveryTextUpTo127BytesComesBack) {
    for (const auto& site : {TestSite(), SiteSettings::BuiltIn()}) {
        for (std::size_t n = 1; n <= 127; ++n) {
            std::string text = TextOfBytes(n, static_cast<unsigned>(n));
            ASSERT_EQ(DecryptText(EncryptText(text, site), site), text) << n;
        }
    }
    const std::string fixed[] = {"Grüße aus Köln", "пароль", "密码", "🔑 key", "trailing space "};
    for (const auto& text : fixed) EXPECT_EQ(DecryptText(EncryptText(text, TestSite()), TestSite()), text);
}

TEST(TextFormsTest, StoredFormIsTheScrambledLengthAndTextEncryptedWithTheStoredTextKey) {
    const SiteSettings site = TestSite();
    const std::string text = "Secret €";
    std::string stored = EncryptText(text, site);

    CRijndael cipher;
    cipher.SetKeyText(site.storedTextKey);
    std::vector<std::uint8_t> record;
    cipher.DecryptFromHex(stored, record);
    ASSERT_EQ(record.size(), 16u);
    // Scrambling covers the record only; the zero fill of the block comes after it.
    for (std::size_t k = text.size() + 1; k < 16; ++k) EXPECT_EQ(record[k], 0) << k;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        record[k] = static_cast<std::uint8_t>(record[k] ^ k ^ site.storedTextMask);
    }
    EXPECT_EQ(record[0], text.size());
    EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 1 + static_cast<long>(text.size())), text);
}

// Stored forms computed outside this code base: the record scrambled by a short script and
// encrypted with OpenSSL's AES-128-ECB under the same key.
TEST(TextFormsTest, StoredFormsMadeWithAnotherAesImplementationMatch) {
    const struct {
        std::string text;
        const char* stored;
        bool builtIn;
    } cases[] = {
        {"password", "172125b8fb9172ad3e2c878ecb840886", false},
        {"Grüße aus Köln, 16+", "d8954f622b85200b0c162ff33f2646caea32cf230605cebda16fd8044af8a08f", false},
        {"password", "bef9a285e236bc4595ba85bb9493cbb4", true},
        {"Kq8Wv3Lr6Tn2Bx5", "3c300cfe06de64c795c487f6ffacdeb1", true},
    };
    for (const auto& c : cases) {
        const SiteSettings site = c.builtIn ? SiteSettings::BuiltIn() : TestSite();
        EXPECT_EQ(EncryptText(c.text, site), c.stored) << c.text;
        EXPECT_EQ(DecryptText(c.stored, site), c.text);
    }
}

TEST(TextFormsTest, TheFormDependsOnTheSiteKeyAndMask) {
    SiteSettings other = TestSite();
    other.storedTextMask = 0x33;
    SiteSettings otherKey = TestSite();
    otherKey.storedTextKey = "AnotherKey123456";
    const std::string stored = EncryptText("password", TestSite());
    EXPECT_NE(EncryptText("password", other), stored);
    EXPECT_NE(EncryptText("password", otherKey), stored);
    EXPECT_NE(DecryptText(stored, other), "password");
    EXPECT_NE(DecryptText(stored, otherKey), "password");
}

TEST(TextFormsTest, UpperCaseHexDoesNotGiveTheTextBack) {
    const std::string text = "password";
    std::string stored = EncryptText(text, TestSite());
    std::string upper = stored;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    ASSERT_NE(upper, stored);
    EXPECT_NE(DecryptText(upper, TestSite()), text);
}

TEST(TextFormsTest, TextsOf128To255BytesAreStoredButDoNotComeBack) {
    // The length byte is read back as a signed number.
    for (std::size_t n : {128u, 200u, 255u}) {
        std::string stored = EncryptText(TextOfBytes(n, 3), TestSite());
        EXPECT_EQ(stored.size(), 32 * ((n + 1 + 15) / 16));
        EXPECT_EQ(DecryptText(stored, TestSite()), "") << n;
    }
}

TEST(TextFormsTest, TextsOverTheRecordSizeGiveAnEmptyStoredForm) {
    EXPECT_EQ(EncryptText(std::string(256, 'a'), TestSite()), "");
    EXPECT_EQ(EncryptText(TextOfBytes(1000, 4), TestSite()), "");
}

TEST(TextFormsTest, IllFormedUtf8IsStoredAsReplacementCharacters) {
    std::string stored = EncryptText("a\xff", TestSite());
    EXPECT_EQ(DecryptText(stored, TestSite()), "a\xef\xbf\xbd");
}

TEST(TextFormsTest, GarbageStoredTextsGiveEmptyOrMeaninglessWellFormedText) {
    const std::string valid = EncryptText("password", TestSite());
    const std::string garbage[] = {
        "0", "zz", "abc", valid.substr(0, 31), valid + "0", valid + "zz", valid.substr(1),
        std::string(32, 'g'), std::string(32, '\0'), std::string(64, 'f'), std::string(511, '1'),
        std::string(512, 'e'), "\xff\xfe\xfd", valid + valid, std::string(31, '0') + "\x80",
    };
    for (const auto& stored : garbage) {
        std::string text = DecryptText(stored, TestSite());
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
        EXPECT_LT(text.size(), stored.size() * 3);
    }
}

TEST(TextFormsTest, StoredTextsOver512HexCharactersGiveAnEmptyText) {
    // Built from a real stored form so that only the length is wrong.
    const std::string valid = EncryptText("password", TestSite());
    std::string longer = valid;
    while (longer.size() <= 512) longer += std::string(32, '0');
    EXPECT_EQ(DecryptText(longer, TestSite()), "");
    EXPECT_EQ(DecryptText(std::string(100000, 'a'), TestSite()), "");
}

TEST(TextFormsTest, AStoredTextShorterThanOneBlockGivesAnEmptyText) {
    // Nothing is decrypted; the length byte is then the mask alone (0x5a = 90), longer than the text.
    for (std::size_t n = 1; n < 32; ++n) EXPECT_EQ(DecryptText(std::string(n, '3'), TestSite()), "") << n;
}

TEST(TextFormsTest, HashPasswordIsTheDigestOfSaltPrefixPasswordAndSaltSuffix) {
    const SiteSettings site = TestSite();
    const std::string saltOnly = site.passwordSaltPrefix + site.passwordSaltSuffix;
    EXPECT_EQ(HashPassword("", site), CMD5().HashBytes(saltOnly.data(), saltOnly.size()));
    const std::string salted = site.passwordSaltPrefix + "Passw0rd ü" + site.passwordSaltSuffix;
    EXPECT_EQ(HashPassword("Passw0rd ü", site), CMD5().HashBytes(salted.data(), salted.size()));
    // The password is taken as it is, white space included.
    EXPECT_NE(HashPassword(" pw", site), HashPassword("pw", site));
}

TEST(TextFormsTest, BuildKeyTextIsTheFirstSixteenDigestCharacters) {
    const std::string texts[] = {"", "abc", "Sk4QnB7xR2tLw9HcGlobalKey", std::string(1000, 'k'), "schlüssel 🔑"};
    for (const auto& text : texts) {
        std::string key = BuildKeyText(text);
        EXPECT_EQ(key.size(), 16u);
        EXPECT_TRUE(IsLowerHex(key));
        EXPECT_EQ(key, CMD5().HashText(text).substr(0, 16));
    }
    EXPECT_EQ(BuildKeyText("abc"), "900150983cd24fb0");
}

}  // namespace
}  // namespace quillet
