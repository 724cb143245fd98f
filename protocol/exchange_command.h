#pragma once
// ExchangeCommand: the client's request/reply routine. Sends the frame the caller has written to
// the transmit buffer and waits for a valid reply with the same code, which then starts at
// byte 0 of the receive buffer.

#include "protocol/failure_report.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;

enum class ReplyLength { Fixed, FromHeader };

// One request/reply exchange: what goes out, what must come back and how long to wait.
struct CommandSpec {
    std::string_view name;   // the command as log messages name it
    std::uint8_t code = 0;   // the command code the reply must carry
    std::size_t sendCount = 0;   // bytes of the transmit buffer to send
    std::size_t replyCount = 0;  // the reply's length with ReplyLength::Fixed
    int timeoutMs = -1;          // < 0: the reply time-out of Timing
    ReplyLength length = ReplyLength::Fixed;
    FailureReport report = FailureReport::Log;
    int endPauseMs = -1;  // pause after a failed exchange; < 0: the end pause of Timing
};

// Two attempts (stale input drained before each, 200 ms between them, the end pause when no
// valid reply came); the time-out doubles while the relay is active. The report covers the
// messages A to D of the second failure. `received` is the reply's
// byte count.
[[nodiscard]] bool ExchangeCommand(ServerConnection& connection, CSocketClass& socket,
                                   const CommandSpec& spec, std::size_t& received);

// Takes the reply to spec's request from the socket as ExchangeCommand does after its send, once
// and without throwing away what arrived before: the reply to a request that went out behind
// others (session_start.h). `have` bytes of it are in the receive buffer already.
[[nodiscard]] bool ReceiveReply(ServerConnection& connection, CSocketClass& socket, const CommandSpec& spec,
                                std::size_t have, std::size_t& received);

// Copies a ready frame into the transmit buffer and exchanges it on the session socket; the
// frame's size is the send count. False without a session socket.
[[nodiscard]] bool ExchangeFrame(ServerConnection& connection, std::span<const std::uint8_t> frame,
                                 CommandSpec spec, std::size_t& received);
// The two data bytes of a 7-byte reply in the receive buffer, as one number (0x5533 ...: protocol::status); -1 when
// the reply does not have exactly two data bytes.
[[nodiscard]] int ReplyCode(const ServerConnection& connection, std::size_t received);

}  // namespace quillet::protocol
