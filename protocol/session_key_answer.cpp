#include "protocol/session_key_answer.h"

#include "protocol/wire_codes.h"
#include "shared/rijndael.h"
#include "shared/text_forms.h"

#include <algorithm>
#include <string>

namespace quillet::protocol {

std::optional<Key16> RecoverSessionKeyR2(CRijndael& cipher, std::string_view prefix,
                                         std::string_view globalKey,
                                         std::span<const std::uint8_t> data) {
    if (data.size() != 32 || !std::equal(kSessionKeyMarker.begin(), kSessionKeyMarker.end(), data.begin()))
        return std::nullopt;
    std::string keyInput(prefix);
    keyInput += globalKey;
    cipher.SetKeyText(BuildKeyText(keyInput));
    Key16 m{};
    cipher.DecryptBlock(data.data() + 16, m.data());
    Key16 r2{};
    r2[0] = m[0];
    for (std::size_t i = 1; i < 16; ++i) r2[i] = static_cast<std::uint8_t>(m[0] ^ m[i]);
    return r2;
}

Key16 AnswerSessionKey(CRijndael& cipher, const Key16& r2, const Key16& sessionKey) {
    // The client unmasks D as D[0], D[0] ^ D[i]; masking the same way is its own inverse.
    Key16 d{};
    d[0] = sessionKey[0];
    for (std::size_t i = 1; i < 16; ++i) d[i] = static_cast<std::uint8_t>(sessionKey[0] ^ sessionKey[i]);
    cipher.SetKey(r2.data(), 16, 16);
    Key16 y{};
    cipher.EncryptBlock(d.data(), y.data());
    return y;
}

}  // namespace quillet::protocol
