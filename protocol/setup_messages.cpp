#include "protocol/setup_messages.h"

#include "protocol/request_readers.h"
#include "protocol/wire_codes.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/utf.h"

#include <algorithm>

namespace quillet::protocol {
namespace {

constexpr std::string_view kUpdateOrder = "NewRPi";

void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Counts (low byte of UTF-16 units), t, texts; nullopt when the text exceeds one length byte.
std::optional<Bytes> CountedTexts(Bytes out, std::span<const std::string> texts,
                                  std::optional<std::uint8_t> flag) {
    std::string all;
    for (const auto& t : texts) {
        out.push_back(static_cast<std::uint8_t>(Utf16Length(t)));
        all += t;
    }
    if (all.size() > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(all.size()));
    if (flag) out.push_back(*flag);
    Append(out, all);
    return out;
}

// At least size bytes, the first two the setup body marker.
bool OpensSetupBody(std::span<const std::uint8_t> body, std::size_t size) {
    return body.size() >= size && body[0] == setup::kBodyMarker0 && body[1] == setup::kBodyMarker1;
}

}  // namespace

std::string SetupCommandKeyText(const SetupKeyTemplate& key, std::string_view globalKey) {
    std::string text = key.prefix;
    text += globalKey;
    text += key.suffix;
    return BuildKeyText(text);
}

std::optional<Bytes> MaskGlobalKey(std::string_view globalKey,
                                   std::span<const std::uint8_t, kDiscoveryKeyUsed> discoveryKey,
                                   std::uint8_t s) {
    if (globalKey.size() > 254) return std::nullopt;
    Bytes out{s};
    for (std::size_t i = 0; i < globalKey.size(); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(globalKey[i]) ^
                                                discoveryKey[i % kDiscoveryKeyUsed] ^ s));
    return out;
}

std::optional<std::string> UnmaskGlobalKey(std::span<const std::uint8_t> data,
                                           std::span<const std::uint8_t, kDiscoveryKeyUsed> discoveryKey) {
    if (data.empty()) return std::nullopt;
    const std::uint8_t s = data[0];
    std::string key;
    for (std::size_t i = 1; i < data.size(); ++i)
        key.push_back(static_cast<char>(data[i] ^ discoveryKey[(i - 1) % kDiscoveryKeyUsed] ^ s));
    return key;
}

std::optional<Bytes> RemotePasswordBody(std::string_view password) {
    if (password.size() > 127) return std::nullopt;
    Bytes out{setup::kBodyMarker0, setup::kBodyMarker1, static_cast<std::uint8_t>(password.size())};
    Append(out, password);
    return out;
}

std::optional<std::string> ReadRemotePasswordBody(std::span<const std::uint8_t> body) {
    if (!OpensSetupBody(body, 3)) return std::nullopt;
    const std::size_t l = body[2];
    if (l > 127 || body.size() - 3 < l) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(body.data() + 3), l);
}

Bytes ServerVersionBody(std::uint8_t major, std::uint8_t minor) {
    return {major, minor, setup::kVersionMarker0, setup::kVersionMarker1};
}

std::optional<std::array<std::uint8_t, 2>> ReadServerVersionBody(std::span<const std::uint8_t> body) {
    if (body.size() < 4 || body[2] != setup::kVersionMarker0 || body[3] != setup::kVersionMarker1)
        return std::nullopt;
    return std::array<std::uint8_t, 2>{body[0], body[1]};
}

std::optional<Bytes> MachineIdentifierBody(std::string_view identifier) {
    if (identifier.size() != setup::kIdentifierLength) return std::nullopt;
    Bytes out{setup::kIdentifierLength};
    Append(out, identifier);
    return out;
}

std::optional<std::string> ReadMachineIdentifierBody(std::span<const std::uint8_t> body) {
    if (body.size() < 1u + setup::kIdentifierLength || body[0] != setup::kIdentifierLength) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(body.data() + 1), setup::kIdentifierLength);
}

std::optional<Bytes> SetupStatusBody(const SetupStatus& status) {
    return CountedTexts({setup::kBodyMarker0, setup::kBodyMarker1}, status.texts,
                        status.alreadySetUp ? setup::kSetUp : setup::kNotSetUp);
}

std::optional<SetupStatus> ReadSetupStatusBody(std::span<const std::uint8_t> body) {
    // 0xAA 0xCC, five counts, t, flag, text: move the flag out of the way of ReadCountedTexts.
    if (!OpensSetupBody(body, 9)) return std::nullopt;
    Bytes counted(body.begin() + 2, body.begin() + 8);
    counted.insert(counted.end(), body.begin() + 9, body.end());
    auto texts = ReadCountedTexts(counted, 0, 5);
    if (!texts) return std::nullopt;
    SetupStatus status;
    std::copy_n(texts->begin(), 5, status.texts.begin());
    status.alreadySetUp = body[8] == setup::kSetUp;
    return status;
}

std::optional<Bytes> FirstConfigurationBody(const FirstConfiguration& c) {
    const std::array<std::string, 5> texts{c.globalKey, c.project, c.user, c.password, c.email};
    return CountedTexts({setup::kBodyMarker0, setup::kBodyMarker1}, texts, std::nullopt);
}

std::optional<FirstConfiguration> ReadFirstConfigurationBody(std::span<const std::uint8_t> body) {
    if (!OpensSetupBody(body, 2)) return std::nullopt;
    auto texts = ReadCountedTexts(body, 2, 5);
    if (!texts || !(*texts)[5].empty()) return std::nullopt;
    return FirstConfiguration{(*texts)[0], (*texts)[1], (*texts)[2], (*texts)[3], (*texts)[4]};
}

Bytes UpdateOrderBody() { return Bytes(kUpdateOrder.begin(), kUpdateOrder.end()); }

bool IsUpdateOrderBody(std::span<const std::uint8_t> body) {
    return body.size() >= kUpdateOrder.size() &&
           std::equal(kUpdateOrder.begin(), kUpdateOrder.end(), body.begin());
}

}  // namespace quillet::protocol
