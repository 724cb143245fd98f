#pragma once
// The frames of a watch of changes ("WatchChanges", feature::kChangePush): once the request is
// answered, the server sends Changed when other PCs have stored or deleted files of the project,
// and the client sends StillThere now and then, which the server answers in kind, so that each
// end learns of a connection that went away without a word. The framing and key streams are
// those of a batch (batch_frames.h). Pure functions; every length and value is checked.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quillet::protocol::push {

// The most a server asks its watchers to spread their cycles over: many PCs told of one change
// at once would otherwise all log in in the same millisecond.
inline constexpr std::uint32_t kMostSpreadMs = 5000;

struct ChangeNews {
    std::uint64_t changes = 0;  // files stored or deleted by others since the last news (at least 1)
    std::uint32_t spreadMs = 0;  // the client starts its cycle after a random pause below this
};

[[nodiscard]] std::array<std::uint8_t, 12> WriteChanged(const ChangeNews& news);
// nullopt unless the body is 12 bytes, the count at least 1 and the spread at most kMostSpreadMs.
[[nodiscard]] std::optional<ChangeNews> ReadChanged(std::span<const std::uint8_t> body);

}  // namespace quillet::protocol::push
