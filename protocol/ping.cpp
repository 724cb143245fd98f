#include "protocol/ping.h"

#include "protocol/connect_failure_text.h"
#include "protocol/connect_to_server.h"
#include "protocol/connection_log.h"
#include "protocol/frames.h"
#include "protocol/keep_alive.h"
#include "protocol/message_slots.h"
#include "protocol/reply_parsers.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"

namespace quillet::protocol {
namespace {

bool PingOnce(ServerConnection& c) {
    auto warn = [&c](int what, const char* pattern = "%s %s", const std::string& detail = {}) {
        std::string text = FormatText(pattern, {Msg(c, what), Msg(c, slot::kPing)});
        if (!detail.empty()) text += " (" + detail + ")";
        LogLine(c, LogLevel::Warning, std::move(text));
        return false;
    };
    auto socket = std::make_unique<CSocketClass>(c.context.timing, &c.context.shared.bandwidth);
    if (!socket->CreateClient()) return warn(slot::kUnableToInitialiseSocket);
    if (!ConnectToServer(c, *socket, ProjectLink{}, SessionRole::Main)) {
        if (c.context.shared.relayActive.load()) return warn(slot::kUnableToConnect);
        const std::string detail = ConnectFailureText(c.context.messages, c.context.shared.ServerAddress(),
                                                      c.context.shared.serverPort.load(), socket->LastError());
        return warn(slot::kUnableToConnect, "%s %s", detail);
    }
    if (!socket->SendAll(frames::kPing.data(), frames::kPing.size()))
        return warn(slot::kNetworkUnableToSend);
    int timeout = c.context.timing.pingTimeoutMs;
    if (c.context.shared.relayActive.load()) timeout *= 2;
    const std::size_t n = socket->ReceiveTimed(c.session.receive.data(), 7, timeout);
    const std::span<const std::uint8_t> reply(c.session.receive.data(), n);
    if (n < 7) return warn(slot::kNetworkNoAnswer);
    if (!ReplyCheck(reply, n)) return warn(slot::kNetworkCorruptAnswer);
    auto pair = ReplyPair(reply);
    if (!pair || *pair != status::Bytes(status::kAcknowledged))
        return warn(slot::kNetworkPayloadError, "%s: %s");
    LogLine(c, LogLevel::Information,
            FormatText("%s %s", {Msg(c, slot::kPing), Msg(c, slot::kSuccess)}));
    socket->Close();
    return true;
}

}  // namespace

PingResult PingServer(ProtocolContext context, NoticeSink* notices, ConnectRoute* route) {
    ServerConnection c(context, notices);
    c.route = route;
    bool ok = PingOnce(c);
    if (!ok) {
        RefreshServerAddress(c);
        ok = PingOnce(c);
    }
    PingResult result;
    result.ok = ok;
    result.boxText = FormatText("%s %s %s", {Msg(c, slot::kPing), Msg(c, slot::kServer),
                                             Msg(c, ok ? slot::kSuccess : slot::kFailed)});
    TearDownConnection(c);
    return result;
}

}  // namespace quillet::protocol
