#pragma once
// The two halves of the session-key agreement (code 0x10), shared by the client and the
// server-remote program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet {
class CRijndael;
}

namespace quillet::protocol {

struct SessionKeyRequest {
    std::array<std::uint8_t, 16> r2{};  // the key of the server's answer; secret
    std::size_t frameLength = 0;        // 37
};

// Keys cipher with BuildKeyText(prefix + globalKey), draws R1 and R2 from the OS random source
// and writes the 37-byte request into transmit. features other than 0 are announced in the
// filler (peer_features.h); 0 sends random filler, as a plain client does.
[[nodiscard]] SessionKeyRequest WriteSessionKeyRequest(CRijndael& cipher, std::string_view prefix,
                                                       std::string_view globalKey,
                                                       std::span<std::uint8_t> transmit,
                                                       std::uint32_t features = 0);
// Decrypts Y with R2 and unmasks it into the session key.
void FinishSessionKey(CRijndael& cipher, const std::array<std::uint8_t, 16>& r2,
                      const std::array<std::uint8_t, 16>& y, std::array<std::uint8_t, 16>& sessionKey);

}  // namespace quillet::protocol
