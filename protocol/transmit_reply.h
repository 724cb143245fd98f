#pragma once
// The answer to an offer to send a file (PrepareTransmitFile on a parallel connection,
// AnnounceTransmitFile before the web exchange): both commands answer with the same codes.

#include <cstddef>
#include <string>

namespace quillet::protocol {

class ServerConnection;

// Reads the 7-byte reply in the receive buffer. OK: true. No disc space or no write access: false
// with refused set, logged for folder\name (the sync goes on). Anything else: false, logged and
// shown once as failureText.
[[nodiscard]] bool TakeTransmitReply(ServerConnection& c, std::size_t received, const std::string& folder,
                                     const std::string& name, const std::string& failureText, bool& refused);

}  // namespace quillet::protocol
