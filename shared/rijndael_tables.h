#pragma once
// The constant tables of the Rijndael cipher, computed at compile time from the construction
// rules (GF(2^8) inversion and the affine map) so that no literal table can carry a typo.
//
// Word tables hold big-endian column words: kTe0[x] is the MixColumns column (2,1,1,3)·S[x],
// kTe1..kTe3 are kTe0 rotated right by 8, 16, 24 bits; kTd0..kTd3 likewise with InvMixColumns
// (e,9,d,b) and the inverse S-box.

#include <array>
#include <cstdint>

namespace quillet::rijndael {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;

extern const ByteTable kSbox;
extern const ByteTable kInvSbox;
extern const WordTable kTe0, kTe1, kTe2, kTe3;
extern const WordTable kTd0, kTd1, kTd2, kTd3;
// Round constants of the key schedule, x^(i) in GF(2^8) in the top byte: enough for every key and
// block size (at most 30 for 16-byte keys with 32-byte blocks).
extern const std::array<std::uint32_t, 30> kRcon;

}  // namespace quillet::rijndael
