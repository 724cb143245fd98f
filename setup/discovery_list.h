#pragma once
// The vendor web service's list of servers seen on the local network:
// "N</br>KEY</br>ADDRESS</br>PORT</br>...", the key masked with the site's 16-byte mask.
// Bounded: at most three entries are read, and reading stops at the first malformed one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::setup {

inline constexpr std::size_t kDiscoveryEntriesRead = 3;

struct DiscoveredServer {
    std::string address;
    std::uint16_t port = 0;
};

struct DiscoveryList {
    std::array<std::uint8_t, 16> key{};  // unmasked
    std::vector<DiscoveredServer> servers;
};

// Nothing when the count is not a number or the key is not 32 hexadecimal digits (or the mask
// is not); entries past the announced count are never read.
[[nodiscard]] std::optional<DiscoveryList> ParseDiscoveryList(std::string_view body, std::string_view maskHex);

}  // namespace quillet::setup
