#include "protocol/session_start.h"

#include "protocol/download.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/reply_parsers.h"
#include "protocol/server_connection.h"
#include "protocol/server_scan.h"
#include "protocol/shared_values.h"
#include "protocol/wire_codes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace quillet::protocol {
namespace {

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> frame) {
    out.insert(out.end(), frame.begin(), frame.end());
}

// The answer to "PrepareXMLFile" comes only once the server's rescan has ended, which may take
// longer than any reply time-out: its first byte is waited for in slices, so that a shutdown or a
// lost server ends the wait. The byte is left at the start of the receive buffer.
bool AwaitFirstByte(ServerConnection& c, const ListFetchRequest& request) {
    CSocketClass& socket = *c.session.socket;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.rescanLimitMs);
    const int slice = std::max(1, request.rescanPollMs);
    // A slice that ends with nothing leaves no reply broken off on the way, so it must not make
    // the next drain of late input wait (late_input.h) as a short receive otherwise does.
    const bool drained = c.transfer.shortReceivesAtLastDrain == socket.ShortReceives();
    for (;;) {
        if (socket.ReceiveTimed(c.session.receive.data(), 1, slice) == 1) {
            if (drained) c.transfer.shortReceivesAtLastDrain = socket.ShortReceives();
            return true;
        }
        if (c.context.shared.shutdown.IsSet() || socket.PeerHasClosed() || !socket.IsConnected() ||
            std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

}  // namespace

bool PipelinedStartInForce(const ServerConnection& c) {
    return c.session.connected.load() && c.session.loggedIn.load() && c.session.socket && c.session.peerAnswer &&
           (c.session.peerAnswer->features & feature::kPipelinedStart) != 0;
}

ListFetchStart StartListFetch(ServerConnection& c, const ListFetchRequest& request) {
    ListFetchStart out;
    out.temperature = SharedValues::kNoTemperature;
    if (!PipelinedStartInForce(c)) return out;
    std::array<std::uint8_t, 5 + kDigestTextLength> deltaFrame{};
    std::span<const std::uint8_t> rescan(frames::kRescanServer);
    if (request.delta) {
        const std::size_t length = RescanDeltaFrame(request.baseKey, deltaFrame);
        if (length == 0) return out;
        rescan = std::span<const std::uint8_t>(deltaFrame.data(), length);
    }
    std::vector<std::uint8_t> requests;
    if (request.serverState) {
        Append(requests, frames::kGetTemperature);
        Append(requests, frames::kGetDiscSpace);
    }
    Append(requests, rescan);
    Append(requests, frames::kPrepareXmlFile);
    Append(requests, frames::kFileReadyForTx);

    CSocketClass& socket = *c.session.socket;
    // The block requests that follow go out while earlier ones are unanswered: none may wait for
    // an acknowledgement first.
    (void)socket.SendAtOnce();
    (void)socket.ReceiveTimed(c.session.receive.data(), kFrameBufferSize, 0);  // throw away stale input
    if (!socket.SendAll(requests.data(), requests.size())) return out;
    std::size_t received = 0;
    if (request.serverState) {
        // Both are only reported, as their single exchanges are: a missing answer says nothing.
        if (!ReceiveReply(c, socket, {.name = "Get temperature", .code = command::kGetTemperature, .replyCount = 6,
                                      .report = FailureReport::Silent}, 0, received))
            return out;
        const auto t = ParseTemperature(std::span<const std::uint8_t>(c.session.receive.data(), received));
        out.temperature = t ? *t : SharedValues::kNoTemperature;
        if (!ReceiveReply(c, socket, {.name = "GetDiscSpace", .code = command::kGetDiscSpace, .replyCount = 6}, 0,
                          received))
            return out;
        out.discPercent = TakeDiscSpaceReply(c, true);
    }
    const bool rescanAnswered = ReceiveReply(
        c, socket, {.name = request.delta ? "Rescan Server Delta" : "Rescan Server",
                    .code = request.delta ? command::kRescanServerDelta : command::kRescanServer, .replyCount = 7},
        0, received);
    out.rescanStarted = TakeRescanReply(c, rescanAnswered, received);
    if (!rescanAnswered) return out;
    const bool prepareAnswered =
        AwaitFirstByte(c, request) &&
        ReceiveReply(c, socket, {.name = "PrepareXMLFile", .code = command::kPrepareXmlFile, .replyCount = 7}, 1,
                     received);
    out.prepared = TakePrepareXmlReply(c, prepareAnswered, received);
    if (!prepareAnswered) return out;
    out.ready = ReceiveReply(c, socket, {.name = "FileReadyForTX", .code = command::kFileReadyForTx,
                                         .length = ReplyLength::FromHeader},
                             0, received) &&
                TakeFileReady(c, received);
    // A list that is not offered yet is polled for as before; a refused rescan left none.
    out.ready = out.ready && out.rescanStarted && out.prepared;
    return out;
}

}  // namespace quillet::protocol
