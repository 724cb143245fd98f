#pragma once
// The server's half of the session-key agreement (code 0x10): recover R2 from the request with
// K1 and answer a fresh session key under R2.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet {
class CRijndael;
}

namespace quillet::protocol {

using Key16 = std::array<std::uint8_t, 16>;

// R2 from the 32 data bytes of a "GetSessionKey" request (0x01 0x35 0x5A, 13 filler bytes, C);
// cipher is keyed with BuildKeyText(prefix + globalKey). nullopt unless the data are 32 bytes
// starting 0x01 0x35 0x5A.
[[nodiscard]] std::optional<Key16> RecoverSessionKeyR2(CRijndael& cipher, std::string_view prefix,
                                                       std::string_view globalKey,
                                                       std::span<const std::uint8_t> data);

// Y, the 16 data bytes of the reply that hand sessionKey to the holder of r2.
[[nodiscard]] Key16 AnswerSessionKey(CRijndael& cipher, const Key16& r2, const Key16& sessionKey);

}  // namespace quillet::protocol
