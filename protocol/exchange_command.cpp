#include "protocol/exchange_command.h"

#include "protocol/connection_log.h"
#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quillet::protocol {
namespace {

// One attempt; the message text of its failure, or nullopt on success.
struct AttemptResult {
    bool ok = false;
    std::optional<std::string> message;
};

// The reply to spec's request, of which `have` bytes are in the receive buffer already.
AttemptResult ReadReply(ServerConnection& c, CSocketClass& socket, const CommandSpec& spec, int timeoutMs,
                        std::size_t have, std::size_t& received) {
    const std::string quoted(spec.name);
    const std::uint8_t code = spec.code;
    std::uint8_t* rx = c.session.receive.data();
    const std::string noAnswer = FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), quoted});
    // "FileReadyForTX" is polled: its missing answer is never worth a message.
    auto silentIfPolled = [&]() -> std::optional<std::string> {
        if (code == command::kFileReadyForTx) return std::nullopt;
        return noAnswer;
    };
    if (spec.length == ReplyLength::Fixed) {
        const std::size_t replyCount = std::min(spec.replyCount, kFrameBufferSize);
        have = std::min(have, replyCount);
        received = have + socket.ReceiveTimed(rx + have, replyCount - have, timeoutMs);
        if (received < replyCount) return {false, silentIfPolled()};
    } else {
        have = std::min<std::size_t>(have, 4);
        received = have + socket.ReceiveTimed(rx + have, 4 - have, timeoutMs);
        if (received < 4) return {false, silentIfPolled()};
        const std::size_t rest = rx[3] + 1u;
        received += socket.ReceiveTimed(rx + 4, rest, timeoutMs);
        if (received < rest + 4) return {false, silentIfPolled()};
    }
    if (!ReplyCheck(std::span<const std::uint8_t>(rx, received), received))
        return {false, FormatText("%s '%s'!", {Msg(c, slot::kAnswerCorrupt), quoted})};
    if (rx[2] != code)
        return {false, FormatText("%s '%s' (%s)!",
                                  {Msg(c, slot::kAnswerWrongCommand), quoted, HexByte(rx[2])})};
    return {true, std::nullopt};
}

AttemptResult Attempt(ServerConnection& c, CSocketClass& socket, const CommandSpec& spec,
                      std::size_t sendCount, int timeoutMs, std::size_t& received) {
    (void)socket.ReceiveTimed(c.session.receive.data(), kFrameBufferSize, 0);  // throw away stale input
    if (!socket.SendAll(c.session.transmit.data(), sendCount))
        return {false, FormatText("%s '%s'", {Msg(c, slot::kUnableToSendCommand), std::string(spec.name)})};
    return ReadReply(c, socket, spec, timeoutMs, 0, received);
}

int ReplyTimeout(const ServerConnection& connection, const CommandSpec& spec) {
    const int timeoutMs = spec.timeoutMs < 0 ? connection.context.timing.replyTimeoutMs : spec.timeoutMs;
    return connection.context.shared.relayActive.load() ? 2 * timeoutMs : timeoutMs;
}

}  // namespace

bool ExchangeCommand(ServerConnection& connection, CSocketClass& socket, const CommandSpec& spec,
                     std::size_t& received) {
    const Timing& timing = connection.context.timing;
    const int timeoutMs = ReplyTimeout(connection, spec);
    const std::size_t sendCount = std::min(spec.sendCount, kFrameBufferSize);
    received = 0;
    bool ok = false;
    for (int attempt = 1; attempt <= 2 && !ok; ++attempt) {
        AttemptResult r = Attempt(connection, socket, spec, sendCount, timeoutMs, received);
        ok = r.ok;
        if (ok) break;
        if (attempt == 2) {
            if (spec.report == FailureReport::Log && r.message)
                LogLine(connection, LogLevel::Warning, *r.message);
        } else {
            connection.context.shared.shutdown.WaitFor(timing.retryPauseMs);
        }
    }
    // The pause lets the rest of a short or late reply arrive before the next request drains
    // stale input; a reply that came complete leaves nothing to wait for.
    const int pause = spec.endPauseMs < 0 ? timing.exchangeEndPauseMs : spec.endPauseMs;
    if (!ok && pause > 0) connection.context.shared.shutdown.WaitFor(pause);
    return ok;
}

bool ReceiveReply(ServerConnection& connection, CSocketClass& socket, const CommandSpec& spec, std::size_t have,
                  std::size_t& received) {
    received = 0;
    const AttemptResult r = ReadReply(connection, socket, spec, ReplyTimeout(connection, spec), have, received);
    if (!r.ok && spec.report == FailureReport::Log && r.message) LogLine(connection, LogLevel::Warning, *r.message);
    return r.ok;
}

bool ExchangeFrame(ServerConnection& connection, std::span<const std::uint8_t> frame, CommandSpec spec,
                   std::size_t& received) {
    received = 0;
    if (!connection.session.socket || frame.size() > kFrameBufferSize) return false;
    std::copy(frame.begin(), frame.end(), connection.session.transmit.begin());
    spec.sendCount = frame.size();
    return ExchangeCommand(connection, *connection.session.socket, spec, received);
}

int ReplyCode(const ServerConnection& connection, std::size_t received) {
    auto pair = ReplyPair(std::span<const std::uint8_t>(connection.session.receive.data(), received));
    return pair ? ((*pair)[0] << 8) | (*pair)[1] : -1;
}

}  // namespace quillet::protocol
