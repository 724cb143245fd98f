#pragma once
// The answer to an offer to send a file (PrepareTransmitFile on a parallel connection,
// AnnounceTransmitFile before the web exchange): both commands answer with the same codes.

#include <cstddef>
#include <string>

namespace quillet::protocol {

class ServerConnection;

// Why the server would not take a file it was offered.
enum class TransmitRefusal {
    None,
    NoWriteAccess,  // the user may not write there: handled, nothing to try again
    NoDiscSpace,    // the server's disc is full (down to its reserve): the file is still to be sent
};

// Reads the 7-byte reply in the receive buffer. OK: true. No disc space or no write access: false
// with refusal set, logged for folder\name (the sync goes on). Anything else: false, logged and
// shown once as failureText.
[[nodiscard]] bool TakeTransmitReply(ServerConnection& c, std::size_t received, const std::string& folder,
                                     const std::string& name, const std::string& failureText,
                                     TransmitRefusal& refusal);

// The line of a refusal for folder\name; the one for the disc names the server's disc as full.
void LogRefusal(ServerConnection& c, const std::string& folder, const std::string& name, TransmitRefusal refusal);

}  // namespace quillet::protocol
