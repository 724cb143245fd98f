// Sealed payloads: a body length (two bytes) followed by cipher text. Unsealing must refuse any
// length the cipher text cannot hold and never touch bytes outside its buffers; sealing a body
// and unsealing it again must give the body back.
#include "protocol/sealing.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {
constexpr std::uint8_t kKey[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::protocol;
    if (size < 2) return 0;
    const std::size_t bodyLength = (data[0] << 8) | data[1];
    std::vector<std::uint8_t> sealed(data + 2, data + size);
    quillet::CRijndael cipher;
    cipher.SetKey(kKey, 16, 16);
    std::vector<std::uint8_t> scratch(sealed.size() / 16 * 16 + 1);
    std::vector<std::uint8_t> body(bodyLength);
    const bool opened = UnsealBody(cipher, sealed, bodyLength, scratch, body);
    if (opened && bodyLength + 1 > sealed.size()) __builtin_trap();

    // The same bytes as a body: seal, unseal, compare.
    const std::size_t n = std::min<std::size_t>(sealed.size(), 600);
    std::span<const std::uint8_t> plainBody(sealed.data(), n);
    for (TrailingZero zero : {TrailingZero::None, TrailingZero::Masked, TrailingZero::Unmasked}) {
        std::vector<std::uint8_t> work(n + 2), out(SealedLength(n, zero));
        const std::size_t length = SealBody(cipher, plainBody, zero, work, out);
        if (length != out.size()) __builtin_trap();
        std::vector<std::uint8_t> back(n), scratch2(length + 1);
        if (!UnsealBody(cipher, out, n, scratch2, back)) __builtin_trap();
        if (!std::equal(back.begin(), back.end(), plainBody.begin())) __builtin_trap();
    }
    return 0;
}
