#pragma once
// Why a connect through the relay service did not reach the server, in the message table's words:
// the relay's address and port with the system's reason, or what the relay did with the
// introduction. The text a session failure through the relay names as its cause.

#include "protocol/machine_identifier.h"

#include <cstdint>
#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::protocol {

// "relay service not reachable at HOST port N: REASON".
[[nodiscard]] std::string RelayUnreachableText(const MessageTable& messages, const std::string& host,
                                               std::uint16_t port, int systemError);
// "relay service at HOST port N: closed the connection ..." and the like; waitedMs is how long
// each try waited for an answer (named for RelayAnswer::NoAnswer). Empty for Accepted.
[[nodiscard]] std::string RelayAnswerText(const MessageTable& messages, const std::string& host, std::uint16_t port,
                                          RelayAnswer answer, int waitedMs);

}  // namespace quillet::protocol
