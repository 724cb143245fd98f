#pragma once
// The portable Rijndael key schedule and block rounds on 32-bit words and the combined lookup
// tables. CRijndael chooses between these and the AES-NI path; tests reach them directly to check
// the general round against the 16-byte fast path.

#include <cstdint>

namespace quillet::rijndael {

inline constexpr int kMaxRounds = 14;
inline constexpr int kMaxColumns = 8;

// Round keys: row r holds the Nb words of round r (unused words are zero).
using RoundKeys = std::uint32_t[kMaxRounds + 1][kMaxColumns];

// Rounds for a key and block of the given sizes in bytes (16, 24 or 32): 6 + the larger column
// count.
[[nodiscard]] constexpr int RoundsFor(int keyLength, int blockSize) {
    int columns = (keyLength > blockSize ? keyLength : blockSize) / 4;
    return columns + 6;
}

// Expands key (keyLength bytes) for blockSize-byte blocks. decrypt receives the keys of the
// equivalent inverse cipher: encrypt's rows in reverse order, rows 1..rounds-1 through
// InvMixColumns.
void ExpandKey(const std::uint8_t* key, int keyLength, int blockSize, RoundKeys& encrypt,
               RoundKeys& decrypt);

// 16-byte blocks (AES). in and out may be the same.
void EncryptBlock16(const RoundKeys& keys, int rounds, const std::uint8_t* in, std::uint8_t* out);
void DecryptBlock16(const RoundKeys& keys, int rounds, const std::uint8_t* in, std::uint8_t* out);

// Any Rijndael block of 4, 6 or 8 columns, with the row offsets of the Rijndael proposal.
void EncryptBlockGeneral(const RoundKeys& keys, int rounds, int columns, const std::uint8_t* in,
                         std::uint8_t* out);
void DecryptBlockGeneral(const RoundKeys& keys, int rounds, int columns, const std::uint8_t* in,
                         std::uint8_t* out);

}  // namespace quillet::rijndael
