#include "protocol/peer_features.h"

#include "platform/random.h"
#include "protocol/frames.h"
#include "protocol/wire_codes.h"
#include "shared/hmac_md5.h"
#include "shared/md5.h"

#include <algorithm>
#include <charconv>

namespace quillet::protocol {
namespace {

using announcement::kAnswerMarker;
using announcement::kFillerMarker;
constexpr std::size_t kIdentityLength = 16;
constexpr std::size_t kGenerationFieldLength = kIdentityLength + 8;
// Names what the tag is of, so that no other use of HMAC under a session key can stand for it.
constexpr std::string_view kTagLabel = "Quillet feature answer 1";

void PutUint32(std::uint32_t value, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
std::uint32_t GetUint32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | in[i];
    return value;
}

std::size_t AnswerLength(std::uint32_t features) {
    std::size_t length = 1 + kAnswerMarker.size() + 4;
    if (features & feature::kServerGeneration) length += kGenerationFieldLength;
    if (features & feature::kAuthenticatedAnswer) length += kAnswerTagLength;
    return length;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string GenerationText(const ServerGeneration& g) {
    return HexLower(g.identity.data(), g.identity.size()) + " " + std::to_string(g.counter) + "\n";
}

std::optional<ServerGeneration> ParseGenerationText(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.size() < 2 * kIdentityLength + 2 || text[2 * kIdentityLength] != ' ') return std::nullopt;
    ServerGeneration g;
    for (std::size_t i = 0; i < kIdentityLength; ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        g.identity[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    const std::string_view number = text.substr(2 * kIdentityLength + 1);
    if (number.empty() || number.size() > 20 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), g.counter);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return g;
}

void WriteFeatureFiller(std::uint32_t features, std::span<std::uint8_t, kSessionKeyFillerLength> filler) {
    platform::FillRandom(filler.data(), filler.size());
    if (features == 0) return;
    std::copy(kFillerMarker.begin(), kFillerMarker.end(), filler.begin());
    PutUint32(features, filler.data() + kFillerMarker.size());
}

std::optional<std::uint32_t> ReadFeatureFiller(std::span<const std::uint8_t> filler) {
    if (filler.size() != kSessionKeyFillerLength ||
        !std::equal(kFillerMarker.begin(), kFillerMarker.end(), filler.begin()))
        return std::nullopt;
    return GetUint32(filler.data() + kFillerMarker.size());
}

std::array<std::uint8_t, kAnswerTagLength> AnswerTag(const SessionKeyBytes& sessionKey, std::uint32_t announced,
                                                     std::span<const std::uint8_t> untagged) {
    HmacMd5 mac(sessionKey);
    mac.Update(std::span(reinterpret_cast<const std::uint8_t*>(kTagLabel.data()), kTagLabel.size()));
    std::array<std::uint8_t, 4> bits{};
    PutUint32(announced, bits.data());
    mac.Update(bits);
    mac.Update(untagged);
    return mac.Final();
}

std::vector<std::uint8_t> WriteExternalIpData(std::string_view address, const FeatureAnswer& answer,
                                              const SessionKeyBytes& sessionKey, std::uint32_t announced) {
    std::uint32_t features = answer.features;
    if (!answer.generation) features &= ~feature::kServerGeneration;
    const std::size_t room = kShortDataMax - AnswerLength(features);
    std::vector<std::uint8_t> data(address.begin(), address.begin() + std::min(address.size(), room));
    // An address that holds a NUL itself would be cut there by the reader; it has none in practice.
    std::replace(data.begin(), data.end(), std::uint8_t{0}, std::uint8_t{' '});
    data.push_back(0);
    data.insert(data.end(), kAnswerMarker.begin(), kAnswerMarker.end());
    data.resize(data.size() + 4);
    PutUint32(features, data.data() + data.size() - 4);
    if (features & feature::kServerGeneration) {
        data.insert(data.end(), answer.generation->identity.begin(), answer.generation->identity.end());
        for (int i = 7; i >= 0; --i) data.push_back(static_cast<std::uint8_t>(answer.generation->counter >> (8 * i)));
    }
    if (features & feature::kAuthenticatedAnswer) {
        const auto tag = AnswerTag(sessionKey, announced, data);
        data.insert(data.end(), tag.begin(), tag.end());
    }
    return data;
}

ExternalIpData ReadExternalIpData(std::span<const std::uint8_t> data, std::uint32_t announced,
                                  const SessionKeyBytes& sessionKey) {
    ExternalIpData result;
    const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
    result.address.assign(data.begin(), nul);
    if (announced == 0 || nul == data.end()) return result;
    result.refused = true;
    const std::span<const std::uint8_t> rest(nul + 1, data.end());
    if (rest.size() < kAnswerMarker.size() + 4 || !std::equal(kAnswerMarker.begin(), kAnswerMarker.end(), rest.begin()))
        return result;
    const std::uint32_t features = GetUint32(rest.data() + kAnswerMarker.size());
    if ((features & ~announced) != 0 || (features & feature::kAuthenticatedAnswer) == 0 ||
        rest.size() + 1 != AnswerLength(features))
        return result;
    // The length is that of a whole answer, so the tag is the last kAnswerTagLength bytes.
    const std::span<const std::uint8_t> untagged = data.first(data.size() - kAnswerTagLength);
    const auto tag = AnswerTag(sessionKey, announced, untagged);
    if (!SameTag(tag, data.last<kAnswerTagLength>())) return result;
    result.refused = false;
    FeatureAnswer answer;
    answer.features = features;
    if (features & feature::kServerGeneration) {
        const std::uint8_t* field = rest.data() + kAnswerMarker.size() + 4;
        ServerGeneration g;
        std::copy(field, field + kIdentityLength, g.identity.begin());
        for (std::size_t i = 0; i < 8; ++i) g.counter = g.counter << 8 | field[kIdentityLength + i];
        answer.generation = g;
    }
    result.answer = answer;
    return result;
}

}  // namespace quillet::protocol
