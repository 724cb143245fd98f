#pragma once
// Which way a download or upload of a given size goes.

#include <cstdint>

namespace quillet::sync {

enum class TransferRoute {
    Inline,       // over the project's own connection, finished before the decision returns
    Parallel,     // over one of the two transfer slots, on a thread of its own
    WebExchange,  // over the project's own connection by way of the web exchange (relay only)
};

// Whether the session runs through the relay.
enum class RelayUse { Off, Active };

// Files up to this size go inline.
inline constexpr std::int64_t kLargestInlineSize = 0x7FFF;
// With the relay, files of at least this size go through the web exchange.
inline constexpr std::int64_t kSmallestExchangeSize = 0x20000000;

// serverClass: the class byte of the login reply; classes 1 and 5 take every file that is not
// small through the web exchange when the relay is used. smallestExchangeSize is
// kSmallestExchangeSize except in tests, which cannot move 512 MiB files.
[[nodiscard]] constexpr TransferRoute RouteTransfer(std::int64_t size, RelayUse relay, std::uint8_t serverClass,
                                                    std::int64_t smallestExchangeSize = kSmallestExchangeSize) {
    if (size <= kLargestInlineSize) return TransferRoute::Inline;
    if (relay == RelayUse::Active && (size >= smallestExchangeSize || serverClass == 1 || serverClass == 5))
        return TransferRoute::WebExchange;
    return TransferRoute::Parallel;
}

}  // namespace quillet::sync
