#include "shared/rijndael_rounds.h"

#include "shared/rijndael_tables.h"

namespace quillet::rijndael {
namespace {

inline std::uint32_t LoadBig(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

inline void StoreBig(std::uint32_t w, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

inline std::uint32_t B0(std::uint32_t w) { return w >> 24; }
inline std::uint32_t B1(std::uint32_t w) { return (w >> 16) & 0xff; }
inline std::uint32_t B2(std::uint32_t w) { return (w >> 8) & 0xff; }
inline std::uint32_t B3(std::uint32_t w) { return w & 0xff; }

inline std::uint32_t SubWord(std::uint32_t w) {
    return (std::uint32_t{kSbox[B0(w)]} << 24) | (std::uint32_t{kSbox[B1(w)]} << 16) |
           (std::uint32_t{kSbox[B2(w)]} << 8) | std::uint32_t{kSbox[B3(w)]};
}

// kTd* carry the inverse S-box, so the forward S-box first leaves InvMixColumns alone.
inline std::uint32_t InvMixColumn(std::uint32_t w) {
    return kTd0[kSbox[B0(w)]] ^ kTd1[kSbox[B1(w)]] ^ kTd2[kSbox[B2(w)]] ^ kTd3[kSbox[B3(w)]];
}

// Row offsets C1, C2, C3 of ShiftRows for 4, 6 and 8 columns.
struct Shifts {
    int c1, c2, c3;
};

constexpr Shifts ShiftsFor(int columns) { return columns == 8 ? Shifts{1, 3, 4} : Shifts{1, 2, 3}; }

}  // namespace

void ExpandKey(const std::uint8_t* key, int keyLength, int blockSize, RoundKeys& encrypt,
               RoundKeys& decrypt) {
    const int nk = keyLength / 4;
    const int nb = blockSize / 4;
    const int rounds = RoundsFor(keyLength, blockSize);
    const int total = nb * (rounds + 1);

    std::uint32_t w[kMaxColumns * (kMaxRounds + 1)] = {};
    for (int i = 0; i < nk; ++i) w[i] = LoadBig(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ kRcon[i / nk - 1];
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }

    for (int r = 0; r <= kMaxRounds; ++r) {
        for (int j = 0; j < kMaxColumns; ++j) {
            encrypt[r][j] = (r <= rounds && j < nb) ? w[r * nb + j] : 0;
            decrypt[r][j] = 0;
        }
    }
    for (int r = 0; r <= rounds; ++r) {
        for (int j = 0; j < nb; ++j) {
            std::uint32_t k = encrypt[rounds - r][j];
            decrypt[r][j] = (r == 0 || r == rounds) ? k : InvMixColumn(k);
        }
    }
}

void EncryptBlock16(const RoundKeys& keys, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s0 = LoadBig(in) ^ keys[0][0];
    std::uint32_t s1 = LoadBig(in + 4) ^ keys[0][1];
    std::uint32_t s2 = LoadBig(in + 8) ^ keys[0][2];
    std::uint32_t s3 = LoadBig(in + 12) ^ keys[0][3];
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t* k = keys[r];
        std::uint32_t t0 = kTe0[B0(s0)] ^ kTe1[B1(s1)] ^ kTe2[B2(s2)] ^ kTe3[B3(s3)] ^ k[0];
        std::uint32_t t1 = kTe0[B0(s1)] ^ kTe1[B1(s2)] ^ kTe2[B2(s3)] ^ kTe3[B3(s0)] ^ k[1];
        std::uint32_t t2 = kTe0[B0(s2)] ^ kTe1[B1(s3)] ^ kTe2[B2(s0)] ^ kTe3[B3(s1)] ^ k[2];
        std::uint32_t t3 = kTe0[B0(s3)] ^ kTe1[B1(s0)] ^ kTe2[B2(s1)] ^ kTe3[B3(s2)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t* k = keys[rounds];
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return (std::uint32_t{kSbox[B0(a)]} << 24) | (std::uint32_t{kSbox[B1(b)]} << 16) |
               (std::uint32_t{kSbox[B2(c)]} << 8) | std::uint32_t{kSbox[B3(d)]};
    };
    StoreBig(last(s0, s1, s2, s3) ^ k[0], out);
    StoreBig(last(s1, s2, s3, s0) ^ k[1], out + 4);
    StoreBig(last(s2, s3, s0, s1) ^ k[2], out + 8);
    StoreBig(last(s3, s0, s1, s2) ^ k[3], out + 12);
}

void DecryptBlock16(const RoundKeys& keys, int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s0 = LoadBig(in) ^ keys[0][0];
    std::uint32_t s1 = LoadBig(in + 4) ^ keys[0][1];
    std::uint32_t s2 = LoadBig(in + 8) ^ keys[0][2];
    std::uint32_t s3 = LoadBig(in + 12) ^ keys[0][3];
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t* k = keys[r];
        std::uint32_t t0 = kTd0[B0(s0)] ^ kTd1[B1(s3)] ^ kTd2[B2(s2)] ^ kTd3[B3(s1)] ^ k[0];
        std::uint32_t t1 = kTd0[B0(s1)] ^ kTd1[B1(s0)] ^ kTd2[B2(s3)] ^ kTd3[B3(s2)] ^ k[1];
        std::uint32_t t2 = kTd0[B0(s2)] ^ kTd1[B1(s1)] ^ kTd2[B2(s0)] ^ kTd3[B3(s3)] ^ k[2];
        std::uint32_t t3 = kTd0[B0(s3)] ^ kTd1[B1(s2)] ^ kTd2[B2(s1)] ^ kTd3[B3(s0)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t* k = keys[rounds];
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return (std::uint32_t{kInvSbox[B0(a)]} << 24) | (std::uint32_t{kInvSbox[B1(b)]} << 16) |
               (std::uint32_t{kInvSbox[B2(c)]} << 8) | std::uint32_t{kInvSbox[B3(d)]};
    };
    StoreBig(last(s0, s3, s2, s1) ^ k[0], out);
    StoreBig(last(s1, s0, s3, s2) ^ k[1], out + 4);
    StoreBig(last(s2, s1, s0, s3) ^ k[2], out + 8);
    StoreBig(last(s3, s2, s1, s0) ^ k[3], out + 12);
}

void EncryptBlockGeneral(const RoundKeys& keys, int rounds, int columns, const std::uint8_t* in,
                         std::uint8_t* out) {
    const Shifts sh = ShiftsFor(columns);
    std::uint32_t s[kMaxColumns];
    std::uint32_t t[kMaxColumns];
    for (int j = 0; j < columns; ++j) s[j] = LoadBig(in + 4 * j) ^ keys[0][j];
    for (int r = 1; r < rounds; ++r) {
        for (int j = 0; j < columns; ++j) {
            t[j] = kTe0[B0(s[j])] ^ kTe1[B1(s[(j + sh.c1) % columns])] ^
                   kTe2[B2(s[(j + sh.c2) % columns])] ^ kTe3[B3(s[(j + sh.c3) % columns])] ^
                   keys[r][j];
        }
        for (int j = 0; j < columns; ++j) s[j] = t[j];
    }
    for (int j = 0; j < columns; ++j) {
        std::uint32_t w = (std::uint32_t{kSbox[B0(s[j])]} << 24) |
                          (std::uint32_t{kSbox[B1(s[(j + sh.c1) % columns])]} << 16) |
                          (std::uint32_t{kSbox[B2(s[(j + sh.c2) % columns])]} << 8) |
                          std::uint32_t{kSbox[B3(s[(j + sh.c3) % columns])]};
        StoreBig(w ^ keys[rounds][j], out + 4 * j);
    }
}

void DecryptBlockGeneral(const RoundKeys& keys, int rounds, int columns, const std::uint8_t* in,
                         std::uint8_t* out) {
    const Shifts sh = ShiftsFor(columns);
    // Row i moves right by Ci, so column j takes row i from column j - Ci.
    const int c1 = columns - sh.c1;
    const int c2 = columns - sh.c2;
    const int c3 = columns - sh.c3;
    std::uint32_t s[kMaxColumns];
    std::uint32_t t[kMaxColumns];
    for (int j = 0; j < columns; ++j) s[j] = LoadBig(in + 4 * j) ^ keys[0][j];
    for (int r = 1; r < rounds; ++r) {
        for (int j = 0; j < columns; ++j) {
            t[j] = kTd0[B0(s[j])] ^ kTd1[B1(s[(j + c1) % columns])] ^
                   kTd2[B2(s[(j + c2) % columns])] ^ kTd3[B3(s[(j + c3) % columns])] ^ keys[r][j];
        }
        for (int j = 0; j < columns; ++j) s[j] = t[j];
    }
    for (int j = 0; j < columns; ++j) {
        std::uint32_t w = (std::uint32_t{kInvSbox[B0(s[j])]} << 24) |
                          (std::uint32_t{kInvSbox[B1(s[(j + c1) % columns])]} << 16) |
                          (std::uint32_t{kInvSbox[B2(s[(j + c2) % columns])]} << 8) |
                          std::uint32_t{kInvSbox[B3(s[(j + c3) % columns])]};
        StoreBig(w ^ keys[rounds][j], out + 4 * j);
    }
}

}  // namespace quillet::rijndael
