#include "protocol/session_key.h"

#include "platform/random.h"
#include "protocol/frames.h"
#include "protocol/peer_features.h"
#include "protocol/wire_codes.h"
#include "shared/rijndael.h"
#include "shared/text_forms.h"

#include <algorithm>
#include <string>

namespace quillet::protocol {

SessionKeyRequest WriteSessionKeyRequest(CRijndael& cipher, std::string_view prefix,
                                         std::string_view globalKey,
                                         std::span<std::uint8_t> transmit, std::uint32_t features) {
    SessionKeyRequest request;
    std::string keyText(prefix);
    keyText.append(globalKey);
    cipher.SetKeyText(BuildKeyText(keyText));
    platform::FillRandom(request.r2.data(), request.r2.size());
    std::array<std::uint8_t, 16> m{};
    m[0] = request.r2[0];
    for (int i = 1; i < 16; ++i) m[i] = request.r2[0] ^ request.r2[i];
    std::array<std::uint8_t, 16> c{};
    cipher.EncryptBlock(m.data(), c.data());
    std::array<std::uint8_t, 32> data{};
    std::copy(kSessionKeyMarker.begin(), kSessionKeyMarker.end(), data.begin());
    WriteFeatureFiller(features, std::span<std::uint8_t, kSessionKeyFillerLength>(data.data() + 3, kSessionKeyFillerLength));
    for (int i = 0; i < 16; ++i) data[16 + i] = c[i];
    request.frameLength = BuildShortFrame(command::kGetSessionKey, data, transmit);
    return request;
}

void FinishSessionKey(CRijndael& cipher, const std::array<std::uint8_t, 16>& r2,
                      const std::array<std::uint8_t, 16>& y, std::array<std::uint8_t, 16>& sessionKey) {
    cipher.SetKey(r2.data(), 16, 16);
    std::array<std::uint8_t, 16> d{};
    cipher.DecryptBlock(y.data(), d.data());
    sessionKey[0] = d[0];
    for (int i = 1; i < 16; ++i) sessionKey[i] = d[0] ^ d[i];
}

}  // namespace quillet::protocol
