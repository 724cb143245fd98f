#include "shared/rijndael_tables.h"

namespace quillet::rijndael {
namespace {

constexpr std::uint8_t XTime(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// a^254 is the multiplicative inverse in GF(2^8), with 0 mapping to 0 as Rijndael wants.
constexpr std::uint8_t Inverse(std::uint8_t a) {
    std::uint8_t result = 1;
    std::uint8_t power = a;
    for (int exponent = 254; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = Multiply(result, power);
        power = Multiply(power, power);
    }
    return a == 0 ? 0 : result;
}

constexpr std::uint8_t RotateLeft8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr ByteTable MakeSbox() {
    ByteTable box{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t b = Inverse(static_cast<std::uint8_t>(x));
        box[x] = static_cast<std::uint8_t>(b ^ RotateLeft8(b, 1) ^ RotateLeft8(b, 2) ^
                                           RotateLeft8(b, 3) ^ RotateLeft8(b, 4) ^ 0x63);
    }
    return box;
}

constexpr ByteTable Invert(const ByteTable& box) {
    ByteTable inverse{};
    for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<std::uint8_t>(x);
    return inverse;
}

constexpr std::uint32_t Column(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t RotateRight(std::uint32_t w, int bits) {
    return bits == 0 ? w : (w >> bits) | (w << (32 - bits));
}

constexpr WordTable MakeTe(const ByteTable& sbox, int rotation) {
    WordTable table{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = sbox[x];
        table[x] = RotateRight(Column(Multiply(s, 2), s, s, Multiply(s, 3)), rotation);
    }
    return table;
}

constexpr WordTable MakeTd(const ByteTable& invSbox, int rotation) {
    WordTable table{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = invSbox[x];
        table[x] = RotateRight(
            Column(Multiply(s, 0x0e), Multiply(s, 0x09), Multiply(s, 0x0d), Multiply(s, 0x0b)),
            rotation);
    }
    return table;
}

constexpr std::array<std::uint32_t, 30> MakeRcon() {
    std::array<std::uint32_t, 30> rcon{};
    std::uint8_t x = 1;
    for (auto& word : rcon) {
        word = std::uint32_t{x} << 24;
        x = XTime(x);
    }
    return rcon;
}

}  // namespace

constexpr ByteTable kSbox = MakeSbox();
constexpr ByteTable kInvSbox = Invert(kSbox);
constexpr WordTable kTe0 = MakeTe(kSbox, 0);
constexpr WordTable kTe1 = MakeTe(kSbox, 8);
constexpr WordTable kTe2 = MakeTe(kSbox, 16);
constexpr WordTable kTe3 = MakeTe(kSbox, 24);
constexpr WordTable kTd0 = MakeTd(kInvSbox, 0);
constexpr WordTable kTd1 = MakeTd(kInvSbox, 8);
constexpr WordTable kTd2 = MakeTd(kInvSbox, 16);
constexpr WordTable kTd3 = MakeTd(kInvSbox, 24);
constexpr std::array<std::uint32_t, 30> kRcon = MakeRcon();

// Anchors from FIPS-197 (S-box figure 7 and the inverse S-box figure 14).
static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xed && kSbox[0xff] == 0x16);
static_assert(kInvSbox[0x63] == 0x00 && kInvSbox[0x00] == 0x52);
static_assert(kTe0[0x00] == 0xc66363a5u && kTd0[0x00] == 0x51f4a750u);

}  // namespace quillet::rijndael
