#pragma once
// The details of a failed connection attempt that a user can act on: the address and port tried
// and the system's reason, in the message table's words.

#include <cstdint>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::protocol {

// "HOST port N: REASON", e.g. "192.0.2.7 port 50000: connection refused".
[[nodiscard]] std::string ConnectFailureText(const MessageTable& messages, const std::string& host,
                                             std::uint16_t port, int systemError);

}  // namespace quillet::protocol
