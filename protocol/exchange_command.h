#pragma once
// ExchangeCommand: the client's request/reply routine. Sends the frame the caller has written to
// the transmit buffer and waits for a valid reply with the same code, which then starts at
// byte 0 of the receive buffer.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;

enum class ReplyLength { Fixed, FromHeader };

// Two attempts (stale input drained before each, 200 ms between them, 5 ms at the end when no
// valid reply came); time-outs
// double while the relay is active. Messages A to D go to the log on the second failure only,
// when report is true. `received` is the reply's byte count. endPauseMs < 0 takes the end
// pause of Timing.
[[nodiscard]] bool ExchangeCommand(ServerConnection& connection, CSocketClass& socket,
                                   std::string_view name, std::uint8_t code,
                                   std::size_t sendCount, std::size_t replyCount,
                                   std::size_t& received, int timeoutMs, ReplyLength length,
                                   bool report, int endPauseMs = -1);

}  // namespace quillet::protocol

#include <span>

namespace quillet::protocol {

// Copies a ready frame into the transmit buffer and exchanges it on the session socket; false
// without a session socket.
[[nodiscard]] bool ExchangeFrame(ServerConnection& connection, std::span<const std::uint8_t> frame,
                                 std::string_view name, std::uint8_t code, std::size_t replyCount,
                                 std::size_t& received, ReplyLength length, bool report);
// The two data bytes of a 7-byte reply in the receive buffer, as one number (0x5533 ...: protocol::status); -1 when
// the reply does not have exactly two data bytes.
[[nodiscard]] int ReplyCode(const ServerConnection& connection, std::size_t received);

}  // namespace quillet::protocol
