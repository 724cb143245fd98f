// CRijndael's decrypting side over arbitrary input: DecryptFromHex of the bytes as text and
// DecryptBuffer of the raw bytes, on both engines, which must agree.

#include "shared/rijndael.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kKey[16] = {'F', 'u', 'z', 'z', 'K', 'e', 'y', '0',
                                          '1', '2', '3', '4', '5', '6', '7', '8'};
    quillet::CRijndael automatic(quillet::AesEngine::Auto);
    quillet::CRijndael table(quillet::AesEngine::Table);
    automatic.SetKey(kKey);
    table.SetKey(kKey);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> a, b;
    automatic.DecryptFromHex(text, a);
    table.DecryptFromHex(text, b);
    if (a != b || a.size() != size / 32 * 16) std::abort();

    // Exactly sized output: room for the whole blocks and the zero byte, nothing more.
    const std::size_t whole = size / 16 * 16;
    std::vector<std::uint8_t> out(whole + 1, 0xAA);
    std::size_t outLength = 0;
    automatic.DecryptBuffer(data, size, out.data(), outLength);
    if (outLength != whole || out[whole] != 0) std::abort();

    // Encrypting the decrypted blocks gives the input blocks back.
    std::vector<std::uint8_t> again(whole + 16);
    std::size_t againLength = 0;
    table.EncryptBuffer(out.data(), outLength, again.data(), againLength);
    if (againLength != whole || !std::equal(again.begin(), again.begin() + static_cast<long>(whole), data)) {
        std::abort();
    }
    return 0;
}
