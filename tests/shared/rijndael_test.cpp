#include "shared/rijndael.h"

#include "platform/file_system.h"
#include "shared/rijndael_aesni.h"
#include "shared/rijndael_rounds.h"
#include "shared/rijndael_tables.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

const char* EngineName(AesEngine e) { return e == AesEngine::Auto ? "Auto" : "Table"; }

// FIPS-197 appendix C (and the worked example of appendix B).
struct KnownAnswer {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

const KnownAnswer kFips197[] = {
    {"AppendixB", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C1_Aes128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2_Aes192", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3_Aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

void PrintTo(const KnownAnswer& v, std::ostream* os) { *os << v.name; }

class RijndaelKnownAnswerTest : public ::testing::TestWithParam<std::tuple<KnownAnswer, AesEngine>> {};

TEST_P(RijndaelKnownAnswerTest, EncryptBlockGivesThePublishedCipherTextAndDecryptBlockInvertsIt) {
    const auto& [vector, engine] = GetParam();
    Bytes key = FromHex(vector.key);
    Bytes plain = FromHex(vector.plain);
    CRijndael aes(engine);
    aes.SetKey(key.data(), static_cast<int>(key.size()), 16);
    EXPECT_TRUE(aes.IsKeyed());

    Bytes out(16);
    aes.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, FromHex(vector.cipher));
    Bytes back(16);
    aes.DecryptBlock(out.data(), back.data());
    EXPECT_EQ(back, plain);
}

TEST_P(RijndaelKnownAnswerTest, BlockRoundsOfEveryFormGiveThePublishedCipherText) {
    const auto& [vector, engine] = GetParam();
    Bytes key = FromHex(vector.key);
    Bytes plain = FromHex(vector.plain);
    Bytes expected = FromHex(vector.cipher);
    const int keyLength = static_cast<int>(key.size());
    const int rounds = rijndael::RoundsFor(keyLength, 16);
    rijndael::RoundKeys enc, dec;
    rijndael::ExpandKey(key.data(), keyLength, 16, enc, dec);

    Bytes out(16), back(16);
    if (engine == AesEngine::Table) {
        rijndael::EncryptBlock16(enc, rounds, plain.data(), out.data());
        EXPECT_EQ(out, expected);
        rijndael::DecryptBlock16(dec, rounds, out.data(), back.data());
        EXPECT_EQ(back, plain);
    }
    // The general round with four columns must agree with the 16-byte fast path.
    rijndael::EncryptBlockGeneral(enc, rounds, 4, plain.data(), out.data());
    EXPECT_EQ(out, expected);
    rijndael::DecryptBlockGeneral(dec, rounds, 4, out.data(), back.data());
    EXPECT_EQ(back, plain);
}

INSTANTIATE_TEST_SUITE_P(
    Fips197, RijndaelKnownAnswerTest,
    ::testing::Combine(::testing::ValuesIn(kFips197), ::testing::Values(AesEngine::Auto, AesEngine::Table)),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).name) + "_" + EngineName(std::get<1>(test.param));
    });

TEST(RijndaelTest, AutoEngineUsesTheAesInstructionsWhenTheCpuHasThem) {
    const std::uint8_t key[16] = {};
    CRijndael automatic(AesEngine::Auto);
    automatic.SetKey(key);
    EXPECT_EQ(automatic.UsesHardware(), rijndael::HardwareAesAvailable());
    CRijndael table(AesEngine::Table);
    table.SetKey(key);
    EXPECT_FALSE(table.UsesHardware());
    // Rijndael blocks other than 16 bytes have no instructions.
    automatic.SetKey(key, 16, 32);
    EXPECT_FALSE(automatic.UsesHardware());
}

TEST(RijndaelTest, BothEnginesGiveTheSameBytesOnRandomData) {
    if (!rijndael::HardwareAesAvailable()) GTEST_SKIP() << "this CPU has no AES instructions";
    for (int keyLength : {16, 24, 32}) {
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 127u, 128u, 129u, 144u, 4099u, 65536u}) {
            SCOPED_TRACE(testing::Message() << "key " << keyLength << " length " << length);
            Bytes key = RandomBytes(static_cast<std::size_t>(keyLength), static_cast<std::uint32_t>(keyLength * 7919u + length));
            Bytes data = RandomBytes(length, static_cast<std::uint32_t>(length));
            CRijndael hardware(AesEngine::Auto), table(AesEngine::Table);
            hardware.SetKey(key.data(), keyLength);
            table.SetKey(key.data(), keyLength);
            ASSERT_TRUE(hardware.UsesHardware());

            Bytes a(length + 16), b(length + 16);
            std::size_t na = 0, nb = 0;
            hardware.EncryptBuffer(data.data(), length, a.data(), na);
            table.EncryptBuffer(data.data(), length, b.data(), nb);
            ASSERT_EQ(na, nb);
            EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(na), b.begin()));

            // Each engine decrypts the other's output.
            Bytes da(na + 1), db(na + 1);
            hardware.DecryptBuffer(b.data(), nb, da.data(), na);
            table.DecryptBuffer(a.data(), nb, db.data(), nb);
            EXPECT_EQ(da, db);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), da.begin()));
        }
    }
}

// A byte-oriented Rijndael written straight from the cipher's definition (state as 4 rows of Nb
// bytes, ShiftRows offsets of the Rijndael proposal), to check the table rounds of 24- and 32-byte
// blocks that no published AES vector covers.
Bytes ReferenceEncrypt(const Bytes& key, const Bytes& in) {
    const int nk = static_cast<int>(key.size()) / 4;
    const int nb = static_cast<int>(in.size()) / 4;
    const int nr = std::max(nk, nb) + 6;
    const int shifts[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
    const int* shift = shifts[(nb - 4) / 2];
    auto xtime = [](std::uint8_t a) {
        return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
    };

    std::vector<std::array<std::uint8_t, 4>> w(static_cast<std::size_t>(nb * (nr + 1)));
    for (int i = 0; i < nk; ++i) {
        for (int r = 0; r < 4; ++r) w[i][r] = key[4 * i + r];
    }
    std::uint8_t rcon = 1;
    for (int i = nk; i < nb * (nr + 1); ++i) {
        auto t = w[i - 1];
        if (i % nk == 0) {
            t = {rijndael::kSbox[t[1]], rijndael::kSbox[t[2]], rijndael::kSbox[t[3]], rijndael::kSbox[t[0]]};
            t[0] ^= rcon;
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            for (auto& b : t) b = rijndael::kSbox[b];
        }
        for (int r = 0; r < 4; ++r) w[i][r] = static_cast<std::uint8_t>(w[i - nk][r] ^ t[r]);
    }

    std::uint8_t s[4][8];
    for (int c = 0; c < nb; ++c) {
        for (int r = 0; r < 4; ++r) s[r][c] = in[4 * c + r];
    }
    auto addRoundKey = [&](int round) {
        for (int c = 0; c < nb; ++c) {
            for (int r = 0; r < 4; ++r) s[r][c] ^= w[round * nb + c][r];
        }
    };
    addRoundKey(0);
    for (int round = 1; round <= nr; ++round) {
        for (int r = 0; r < 4; ++r) {
            std::uint8_t row[8];
            for (int c = 0; c < nb; ++c) row[c] = rijndael::kSbox[s[r][(c + shift[r]) % nb]];
            std::memcpy(s[r], row, static_cast<std::size_t>(nb));
        }
        if (round != nr) {
            for (int c = 0; c < nb; ++c) {
                std::uint8_t a0 = s[0][c], a1 = s[1][c], a2 = s[2][c], a3 = s[3][c];
                std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
                s[0][c] = static_cast<std::uint8_t>(s[0][c] ^ all ^ xtime(a0 ^ a1));
                s[1][c] = static_cast<std::uint8_t>(s[1][c] ^ all ^ xtime(a1 ^ a2));
                s[2][c] = static_cast<std::uint8_t>(s[2][c] ^ all ^ xtime(a2 ^ a3));
                s[3][c] = static_cast<std::uint8_t>(s[3][c] ^ all ^ xtime(a3 ^ a0));
            }
        }
        addRoundKey(round);
    }
    Bytes out(in.size());
    for (int c = 0; c < nb; ++c) {
        for (int r = 0; r < 4; ++r) out[4 * c + r] = s[r][c];
    }
    return out;
}

TEST(RijndaelTest, ReferenceCipherReproducesFips197) {
    for (const auto& vector : kFips197) {
        EXPECT_EQ(ReferenceEncrypt(FromHex(vector.key), FromHex(vector.plain)), FromHex(vector.cipher))
            << vector.name;
    }
}

TEST(RijndaelTest, EveryKeyAndBlockSizeMatchesTheReferenceCipherAndRoundTrips) {
    for (int keyLength : {16, 24, 32}) {
        for (int blockSize : {16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << "key " << keyLength << " block " << blockSize);
            for (std::uint32_t seed = 0; seed < 8; ++seed) {
                Bytes key = RandomBytes(static_cast<std::size_t>(keyLength), seed * 31u + 1);
                Bytes plain = RandomBytes(static_cast<std::size_t>(blockSize), seed * 17u + 2);
                CRijndael cipher(AesEngine::Table);
                cipher.SetKey(key.data(), keyLength, blockSize);
                EXPECT_EQ(cipher.BlockSize(), blockSize);
                Bytes out(static_cast<std::size_t>(blockSize)), back(out.size());
                cipher.EncryptBlock(plain.data(), out.data());
                EXPECT_EQ(out, ReferenceEncrypt(key, plain));
                cipher.DecryptBlock(out.data(), back.data());
                EXPECT_EQ(back, plain);
            }
        }
    }
}

TEST(RijndaelTest, BlockOperationsWorkInPlace) {
    Bytes key = FromHex(kFips197[1].key);
    Bytes block = FromHex(kFips197[1].plain);
    CRijndael aes;
    aes.SetKey(key.data());
    aes.EncryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex(kFips197[1].cipher));
    aes.DecryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex(kFips197[1].plain));
}

// Every operation that needs a key, on an object that never had one.
TEST(RijndaelTest, EveryTransformBeforeAnyKeyRaisesObjectNotInitialized) {
    const CRijndael aes;
    std::uint8_t in[32] = {}, out[33] = {};
    std::size_t n = 0;
    std::vector<std::uint8_t> hexOut;
    const std::function<void()> operations[] = {
        [&] { aes.EncryptBlock(in, out); },
        [&] { aes.DecryptBlock(in, out); },
        [&] { aes.EncryptBuffer(in, 16, out, n); },
        [&] { aes.DecryptBuffer(in, 32, out, n); },
        [&] { (void)aes.EncryptToHex(in, 16); },
        [&] { aes.DecryptFromHex(std::string(32, '0'), hexOut); },
        [&] { aes.EncryptFileToFile("/nonexistent-source", "/nonexistent-target"); },
        [&] { aes.DecryptFileToFile("/nonexistent-source", "/nonexistent-target"); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        try {
            operations[i]();
            ADD_FAILURE() << "no exception";
        } catch (const RijndaelError& e) {
            EXPECT_STREQ(e.what(), "Object not Initialized");
        }
    }
    EXPECT_FALSE(aes.IsKeyed());
}

TEST(RijndaelTest, SetKeyWithoutKeyRaisesEmptyKey) {
    CRijndael aes;
    try {
        aes.SetKey(nullptr, 16, 16);
        FAIL() << "no exception";
    } catch (const RijndaelError& e) {
        EXPECT_STREQ(e.what(), "Empty key");
    }
    EXPECT_FALSE(aes.IsKeyed());
}

TEST(RijndaelTest, RefusedSizesLeaveTheCurrentKeyInPlace) {
    Bytes key = FromHex(kFips197[1].key);
    Bytes plain = FromHex(kFips197[1].plain);
    CRijndael aes;
    aes.SetKey(key.data());
    const std::pair<int, int> refused[] = {{0, 16}, {15, 16}, {20, 16}, {64, 16}, {16, 8}, {16, 17}, {-16, 16}};
    for (const auto& [keyLength, blockSize] : refused) {
        EXPECT_THROW(aes.SetKey(key.data(), keyLength, blockSize), RijndaelError)
            << keyLength << "/" << blockSize;
    }
    Bytes out(16);
    aes.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, FromHex(kFips197[1].cipher));
}

TEST(RijndaelTest, ANewKeyReplacesTheOldOneCompletely) {
    Bytes key256 = FromHex(kFips197[3].key);
    Bytes key128 = FromHex(kFips197[1].key);
    Bytes plain = FromHex(kFips197[1].plain);
    CRijndael aes;
    aes.SetKey(key256.data(), 32, 32);
    aes.SetKey(key128.data(), 16, 16);
    Bytes out(16);
    aes.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, FromHex(kFips197[1].cipher));
}

TEST(RijndaelTest, SetKeyTextUsesTheFirstSixteenBytesOfTheText) {
    std::string text = "0123456789abcdefTAIL";
    CRijndael fromText, fromBytes;
    fromText.SetKeyText(text);
    fromBytes.SetKey(reinterpret_cast<const std::uint8_t*>(text.data()), 16, 16);
    Bytes plain = RandomBytes(16, 5), a(16), b(16);
    fromText.EncryptBlock(plain.data(), a.data());
    fromBytes.EncryptBlock(plain.data(), b.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(fromText.BlockSize(), 16);
}

TEST(RijndaelTest, SetKeyTextRefusesTextsShorterThanSixteenBytes) {
    CRijndael aes;
    EXPECT_THROW(aes.SetKeyText("only15charsXXXX"), RijndaelError);
    EXPECT_THROW(aes.SetKeyText(""), RijndaelError);
    EXPECT_FALSE(aes.IsKeyed());
}

TEST(RijndaelTest, BufferOperationsRefuseBlocksOtherThanSixteenBytes) {
    Bytes key = RandomBytes(16, 9);
    CRijndael aes;
    aes.SetKey(key.data(), 16, 24);
    std::uint8_t in[48] = {}, out[49] = {};
    std::size_t n = 0;
    EXPECT_THROW(aes.EncryptBuffer(in, 16, out, n), RijndaelError);
    EXPECT_THROW(aes.DecryptBuffer(in, 16, out, n), RijndaelError);
}

class RijndaelBufferTest : public ::testing::TestWithParam<AesEngine> {
protected:
    void SetUp() override {
        key_ = RandomBytes(16, 42);
        aes_.SetKey(key_.data());
    }
    Bytes key_;
    CRijndael aes_{GetParam()};
};

TEST_P(RijndaelBufferTest, EncryptBufferRoundsTheLengthUpToWholeBlocks) {
    const struct {
        std::size_t length, outLength;
    } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {1024, 1024}, {1025, 1040}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes data = RandomBytes(c.length, 1);
        Bytes out(c.outLength + 16, 0xAA);
        std::size_t outLength = 12345;
        aes_.EncryptBuffer(data.data(), c.length, out.data(), outLength);
        EXPECT_EQ(outLength, c.outLength);
        // Nothing is written past the rounded length.
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(c.outLength), out.end(),
                                [](std::uint8_t b) { return b == 0xAA; }));
    }
}

TEST_P(RijndaelBufferTest, EncryptBufferZeroFillsTheLastPieceAndEncryptsEachBlockByItself) {
    Bytes data = ToBytes("0123456789abcdef0123456789abcdefxyz");  // two equal blocks, 3 more bytes
    Bytes out(48);
    std::size_t n = 0;
    aes_.EncryptBuffer(data.data(), data.size(), out.data(), n);
    ASSERT_EQ(n, 48u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, out.begin() + 16));

    Bytes last(16, 0);
    std::memcpy(last.data(), "xyz", 3);
    Bytes expected(16);
    aes_.EncryptBlock(last.data(), expected.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 32));
}

TEST_P(RijndaelBufferTest, EncryptBufferMayWriteOverItsInput) {
    Bytes data = RandomBytes(200, 3);
    Bytes separate(208);
    std::size_t n = 0;
    aes_.EncryptBuffer(data.data(), data.size(), separate.data(), n);
    Bytes inPlace = data;
    inPlace.resize(208);
    aes_.EncryptBuffer(inPlace.data(), data.size(), inPlace.data(), n);
    EXPECT_EQ(inPlace, separate);
}

TEST_P(RijndaelBufferTest, DecryptBufferOfThirtyTwoBytesWritesAZeroAtPositionThirtyTwo) {
    Bytes plain = RandomBytes(32, 4);
    Bytes cipher(32);
    std::size_t n = 0;
    aes_.EncryptBuffer(plain.data(), 32, cipher.data(), n);

    Bytes out(40, 0xAA);
    std::size_t outLength = 0;
    aes_.DecryptBuffer(cipher.data(), 32, out.data(), outLength);
    EXPECT_EQ(outLength, 32u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
    EXPECT_EQ(out[32], 0);
    EXPECT_EQ(out[33], 0xAA);
}

TEST_P(RijndaelBufferTest, DecryptBufferIgnoresATrailingPartPiece) {
    Bytes cipher = RandomBytes(21, 6);
    Bytes out(24, 0xAA);
    std::size_t outLength = 0;
    aes_.DecryptBuffer(cipher.data(), cipher.size(), out.data(), outLength);
    EXPECT_EQ(outLength, 16u);
    EXPECT_EQ(out[16], 0);
    EXPECT_EQ(out[17], 0xAA);

    aes_.DecryptBuffer(cipher.data(), 5, out.data(), outLength);
    EXPECT_EQ(outLength, 0u);
    EXPECT_EQ(out[0], 0);
}

TEST_P(RijndaelBufferTest, EncryptToHexIsLowerCaseHexOfEncryptBuffer) {
    EXPECT_EQ(aes_.EncryptToHex(nullptr, 0), "");
    Bytes data = RandomBytes(20, 8);
    Bytes cipher(32);
    std::size_t n = 0;
    aes_.EncryptBuffer(data.data(), data.size(), cipher.data(), n);
    std::string hex = aes_.EncryptToHex(data.data(), data.size());
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(FromHex(hex), cipher);
}

TEST_P(RijndaelBufferTest, DecryptFromHexAppendsWholeGroupsAndIgnoresAShortFinalGroup) {
    Bytes data = RandomBytes(32, 10);
    std::string hex = aes_.EncryptToHex(data.data(), data.size());
    std::vector<std::uint8_t> out = {7};
    aes_.DecryptFromHex(hex + "0123456789abcdef", out);
    ASSERT_EQ(out.size(), 33u);
    EXPECT_EQ(out[0], 7);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + 1));

    std::vector<std::uint8_t> none;
    aes_.DecryptFromHex(hex.substr(0, 31), none);
    EXPECT_TRUE(none.empty());
}

TEST_P(RijndaelBufferTest, DecryptFromHexTakesUpperCaseDigitsAsOtherBytes) {
    Bytes data = RandomBytes(16, 11);
    std::string hex = aes_.EncryptToHex(data.data(), data.size());
    std::string upper = hex;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    ASSERT_NE(upper, hex);
    std::vector<std::uint8_t> out;
    aes_.DecryptFromHex(upper, out);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_NE(out, data);
}

INSTANTIATE_TEST_SUITE_P(Engines, RijndaelBufferTest, ::testing::Values(AesEngine::Auto, AesEngine::Table),
                         [](const auto& test) { return std::string(EngineName(test.param)); });

class RijndaelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes key = RandomBytes(16, 77);
        aes_.SetKey(key.data());
    }
    std::string Encrypted(const std::string& plain) {
        std::string source = dir_.Write("plain", plain);
        aes_.EncryptFileToFile(source, dir_ / "cipher");
        return test::TempFolder::Read(dir_ / "cipher");
    }
    std::string Decrypted(const std::string& cipher) {
        std::string source = dir_.Write("cipher-in", cipher);
        aes_.DecryptFileToFile(source, dir_ / "plain-out");
        return test::TempFolder::Read(dir_ / "plain-out");
    }
    // The header block as EncryptFileToFile writes it for a plain length.
    std::string Header(std::uint64_t length) {
        std::uint8_t block[16] = {};
        for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>(length >> (8 * i));
        aes_.EncryptBlock(block, block);
        return std::string(reinterpret_cast<char*>(block), 16);
    }
    std::string Buffer(const std::string& plain) {
        std::string out(plain.size() + 16, '\0');
        std::size_t n = 0;
        aes_.EncryptBuffer(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                           reinterpret_cast<std::uint8_t*>(out.data()), n);
        out.resize(n);
        return out;
    }

    test::TempFolder dir_;
    CRijndael aes_;
};

TEST_F(RijndaelFileTest, AnEmptyFileGivesSixteenBytesAndDecryptsToAnEmptyFile) {
    std::string cipher = Encrypted("");
    EXPECT_EQ(cipher, Header(0));
    EXPECT_TRUE(platform::Exists(dir_ / "cipher"));
    std::string source = dir_.Write("cipher-in", cipher);
    aes_.DecryptFileToFile(source, dir_ / "plain-out");
    EXPECT_TRUE(platform::Exists(dir_ / "plain-out"));
    EXPECT_EQ(test::TempFolder::Read(dir_ / "plain-out"), "");
}

TEST_F(RijndaelFileTest, FileIsTheLengthHeaderThenTheBufferEncryption) {
    for (std::size_t length : {1u, 16u, 1023u, 1024u, 1025u, 65536u, 65537u, 200000u}) {
        SCOPED_TRACE(length);
        Bytes raw = RandomBytes(length, static_cast<std::uint32_t>(length));
        std::string plain(raw.begin(), raw.end());
        std::string cipher = Encrypted(plain);
        EXPECT_EQ(cipher.size(), 16 + (length + 15) / 16 * 16);
        EXPECT_EQ(cipher, Header(length) + Buffer(plain));
        EXPECT_EQ(Decrypted(cipher), plain);
    }
}

TEST_F(RijndaelFileTest, ASourceOf1025BytesGives1056BytesAndComesBackExactly) {
    std::string plain(1025, 'q');
    plain[1024] = 'z';
    std::string cipher = Encrypted(plain);
    EXPECT_EQ(cipher.size(), 16u + 1024u + 16u);
    EXPECT_EQ(Decrypted(cipher), plain);
}

TEST_F(RijndaelFileTest, DecryptionWritesNoMoreThanTheHeaderLength) {
    std::string body = Buffer(std::string(100, 'x'));  // 112 bytes of blocks
    EXPECT_EQ(Decrypted(Header(40) + body), std::string(40, 'x'));
    EXPECT_EQ(Decrypted(Header(0) + body), "");
}

TEST_F(RijndaelFileTest, DecryptionOfATruncatedSourceWritesOnlyWholeBlocksThatArePresent) {
    std::string plain(100, 'y');
    std::string cipher = Encrypted(plain);
    const struct {
        std::size_t keep;
        std::size_t written;
    } cases[] = {{0, 0}, {10, 0}, {16, 0}, {20, 0}, {32, 16}, {47, 16}, {48, 32}, {127, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        EXPECT_EQ(Decrypted(cipher.substr(0, c.keep)), plain.substr(0, c.written));
    }
}

TEST_F(RijndaelFileTest, DecryptionOfGarbageStaysWithinTheBlocksThatArePresent) {
    // A random header claims some huge length; only the present whole blocks come out.
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        Bytes raw = RandomBytes(16 + 16 * seed + seed % 7, seed);
        std::string out = Decrypted(std::string(raw.begin(), raw.end()));
        EXPECT_LE(out.size(), 16u * seed);
    }
    EXPECT_EQ(Decrypted(Header(~0ull) + Buffer("abc")), std::string("abc") + std::string(13, '\0'));
}

TEST_F(RijndaelFileTest, AMissingSourceCreatesNoTarget) {
    aes_.EncryptFileToFile(dir_ / "missing", dir_ / "cipher");
    EXPECT_FALSE(platform::Exists(dir_ / "cipher"));
    aes_.DecryptFileToFile(dir_ / "missing", dir_ / "plain");
    EXPECT_FALSE(platform::Exists(dir_ / "plain"));
}

TEST_F(RijndaelFileTest, ATargetThatCannotBeCreatedIsSilentlySkipped) {
    std::string source = dir_.Write("plain", "data");
    aes_.EncryptFileToFile(source, dir_ / "no-such-folder/cipher");
    aes_.DecryptFileToFile(source, dir_ / "no-such-folder/plain");
    EXPECT_FALSE(platform::Exists(dir_ / "no-such-folder"));
}

}  // namespace
}  // namespace quillet
