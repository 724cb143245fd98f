#include "protocol/push_frames.h"

namespace quillet::protocol::push {

std::array<std::uint8_t, 12> WriteChanged(const ChangeNews& news) {
    std::array<std::uint8_t, 12> out{};
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(news.changes >> (56 - 8 * i));
    for (std::size_t i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(news.spreadMs >> (24 - 8 * i));
    return out;
}

std::optional<ChangeNews> ReadChanged(std::span<const std::uint8_t> body) {
    if (body.size() != 12) return std::nullopt;
    ChangeNews news;
    for (std::size_t i = 0; i < 8; ++i) news.changes = news.changes << 8 | body[i];
    for (std::size_t i = 0; i < 4; ++i) news.spreadMs = news.spreadMs << 8 | body[8 + i];
    if (news.changes == 0 || news.spreadMs > kMostSpreadMs) return std::nullopt;
    return news;
}

}  // namespace quillet::protocol::push
