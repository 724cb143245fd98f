#include "setup/discovery_list.h"

#include "shared/port_text.h"

#include <algorithm>

namespace quillet::setup {
namespace {

constexpr std::string_view kSeparator = "</br>";

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<std::uint8_t, 16>> HexKey(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = Nibble(text[2 * i]), low = Nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return key;
}

bool IsAddress(std::string_view text) {
    return !text.empty() && text.size() <= 253 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// Splits off the next field; nothing when no separator follows.
std::optional<std::string_view> NextField(std::string_view& rest) {
    const std::size_t end = rest.find(kSeparator);
    std::string_view field = rest.substr(0, end);
    if (end == std::string_view::npos) {
        if (rest.empty()) return std::nullopt;
        rest = {};
        return field;
    }
    rest.remove_prefix(end + kSeparator.size());
    return field;
}

}  // namespace

std::optional<DiscoveryList> ParseDiscoveryList(std::string_view body, std::string_view maskHex) {
    const auto mask = HexKey(maskHex);
    std::string_view rest = body;
    const auto countText = NextField(rest);
    const auto keyText = NextField(rest);
    if (!mask || !countText || !keyText || countText->empty() || countText->size() > 4 ||
        !std::all_of(countText->begin(), countText->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto key = HexKey(*keyText);
    if (!key) return std::nullopt;
    DiscoveryList list;
    for (std::size_t i = 0; i < key->size(); ++i) list.key[i] = (*key)[i] ^ (*mask)[i];
    const std::size_t count = std::min<std::size_t>(std::stoul(std::string(*countText)), kDiscoveryEntriesRead);
    for (std::size_t i = 0; i < count; ++i) {
        const auto address = NextField(rest);
        const auto portText = NextField(rest);
        if (!address || !portText) break;
        const auto port = ParsePortText(*portText);
        if (!IsAddress(*address) || !port) break;
        list.servers.push_back({std::string(*address), *port});
    }
    return list;
}

}  // namespace quillet::setup
