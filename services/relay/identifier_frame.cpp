#include "services/relay/identifier_frame.h"

#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/wire_codes.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <vector>

namespace quillet::relay {
namespace {

bool IsIdentifierCharacter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::size_t IdentifierFrameLength(std::span<const std::uint8_t> header) {
    if (header.size() < kIdentifierFrameHeader) return 0;
    if (header[0] != protocol::kRequestMagic0 || header[1] != protocol::kRequestMagic1) return 0;
    if (header[2] != protocol::command::kMachineIdentifierToRelay && header[2] != protocol::command::kRelayRegister) return 0;
    const std::size_t n = header[3];
    if (n == 0 || n % 16 != 0) return 0;
    return n + 5;
}

std::optional<IdentifierFrame> ParseIdentifierFrame(std::span<const std::uint8_t> frame,
                                                    const CRijndael& relayCipher) {
    const std::size_t length = IdentifierFrameLength(frame);
    if (length == 0 || frame.size() != length) return std::nullopt;
    const std::size_t n = frame[3];
    if (protocol::FrameChecksum(frame.first(4 + n)) != frame[4 + n]) return std::nullopt;
    std::vector<std::uint8_t> plain(n + 1);
    std::size_t plainLength = 0;
    relayCipher.DecryptBuffer(frame.data() + 4, n, plain.data(), plainLength);
    // plain: mask byte, then 0x55 0x33 L and L identifier bytes, each XOR the mask.
    const std::uint8_t mask = plain[0];
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(plain[1 + i] ^ mask); };
    std::optional<IdentifierFrame> result;
    const auto& marker = protocol::kMachineIdentifierMarker;
    if (plainLength >= 4 && at(0) == marker[0] && at(1) == marker[1]) {
        const std::size_t count = at(2);
        if (count >= 1 && count <= kMaxIdentifierLength && 3 + count <= plainLength - 1) {
            IdentifierFrame f;
            f.role = frame[2] == protocol::command::kRelayRegister ? FrameRole::Server : FrameRole::Client;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t c = at(3 + i);
                if (!IsIdentifierCharacter(c)) break;
                f.identifier.push_back(static_cast<char>(c));
            }
            // What follows the identifier is filler, unless a registration marks its secret there.
            const std::size_t rest = plainLength - 1 - (3 + count);
            const std::size_t s = 3 + count;
            if (f.role == FrameRole::Server && rest >= 3 && at(s) == protocol::kRegistrationSecretMark0 &&
                at(s + 1) == protocol::kRegistrationSecretMark1) {
                const std::size_t secretLength = at(s + 2);
                if (secretLength >= 1 && secretLength <= protocol::kRegistrationSecretMax && secretLength <= rest - 3)
                    for (std::size_t i = 0; i < secretLength; ++i) f.secret.push_back(static_cast<char>(at(s + 3 + i)));
            }
            if (f.identifier.size() == count) result = std::move(f);
        }
    }
    std::fill(plain.begin(), plain.end(), 0);
    return result;
}

}  // namespace quillet::relay
