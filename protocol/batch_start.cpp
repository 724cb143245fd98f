#include "protocol/batch_start.h"

#include "platform/random.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/server_connection.h"
#include "protocol/socket_class.h"
#include "protocol/timing.h"

namespace quillet::protocol {

bool SocketBatchLink::Send(std::span<const std::uint8_t> bytes) { return socket_.SendAll(bytes.data(), bytes.size()); }

std::size_t SocketBatchLink::ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed) {
    if (out.empty()) return 0;
    std::size_t got = socket_.ReceiveTimed(out.data(), timeoutMs > 0 ? 1 : out.size(), timeoutMs);
    if (got > 0 && timeoutMs > 0 && out.size() > 1) got += socket_.ReceiveTimed(out.data() + 1, out.size() - 1, 0);
    if (got == 0) closed = socket_.PeerHasClosed() || !socket_.IsConnected();
    return got;
}

bool BatchTransferInForce(const ServerConnection& c) {
    return c.session.connected.load() && c.session.loggedIn.load() && c.session.socket && c.session.peerAnswer &&
           (c.session.peerAnswer->features & feature::kBatchTransfer) != 0;
}

bool StartBatch(ServerConnection& c, std::uint8_t code, batch::Nonce& nonce) {
    if (!BatchTransferInForce(c)) return false;
    // A nonce used twice under one session key would repeat a key stream (the server refuses it
    // too). A random repeat is all but impossible; a source that keeps repeating fails the batch.
    for (int draw = 0;; ++draw) {
        if (draw == 4) return false;
        platform::FillRandom(nonce.data(), nonce.size());
        if (c.session.TakeBatchNonce(nonce)) break;
    }
    return RequestBatch(c, code, nonce);
}

bool RequestBatch(ServerConnection& c, std::uint8_t code, const batch::Nonce& nonce) {
    if (!BatchTransferInForce(c)) return false;
    const std::size_t length = BuildShortFrame(code, nonce, c.session.transmit);
    std::size_t received = 0;
    const CommandSpec spec{.name = code == command::kBatchPut   ? "BatchPut"
                                   : code == command::kBatchGet ? "BatchGet"
                                   : code == command::kBatchChanges ? "BatchChanges"
                                   : code == command::kTrashHistory ? "TrashHistory"
                                   : code == command::kDeltaPut ? "DeltaPut"
                                   : code == command::kDeltaGet ? "DeltaGet"
                                                                : "WatchChanges",
                           .code = code,
                           .sendCount = length, .replyCount = 7};
    if (length == 0 || !ExchangeCommand(c, *c.session.socket, spec, received)) return false;
    if (ReplyCode(c, received) != status::kOk) return false;
    // The heads and ends of small files travel behind a window of data; held back for the
    // server's acknowledgement they would cost a round trip each. Only speed depends on it.
    (void)c.session.socket->SendAtOnce();
    c.session.cipher.SetKey(c.session.sessionKey.data(), 16, 16);
    return true;
}

void AbandonSession(ServerConnection& c) {
    // Every later exchange fails at once; the session's own end (logout) has the socket made anew.
    if (c.session.socket) c.session.socket->Close();
}

}  // namespace quillet::protocol
