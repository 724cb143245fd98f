#include "protocol/push_watch.h"

#include "protocol/batch_transfer.h"
#include "protocol/peer_features.h"
#include "protocol/server_connection.h"
#include "protocol/socket_class.h"
#include "protocol/wire_codes.h"

namespace quillet::protocol {

bool PushWatch::Offered(const ServerConnection& c) {
    return BatchTransferInForce(c) && (c.session.peerAnswer->features & feature::kChangePush) != 0;
}

bool PushWatch::Open(ServerConnection& c) {
    batch::Nonce nonce{};
    if (!Offered(c) || !StartBatch(c, command::kWatchChanges, nonce)) return false;
    connection_ = &c;
    link_.emplace(*c.session.socket);
    channel_.emplace(*link_, c.session.cipher, nonce, batch::Direction::ClientToServer);
    return true;
}

PushWatch::Event PushWatch::Take() {
    batch::Frame frame;
    switch (channel_->Next(frame, 0)) {
        case batch::Arrival::Nothing: return Event::Nothing;
        case batch::Arrival::Broken: return Event::Lost;
        case batch::Arrival::Frame: break;
    }
    if (frame.type == batch::Type::StillThere) return Event::Answered;
    if (frame.type != batch::Type::Changed) return Event::Lost;
    const auto news = push::ReadChanged(frame.body);
    if (!news) return Event::Lost;
    taken_ = *news;
    return Event::Changed;
}

PushWatch::Event PushWatch::Wait(int timeoutMs, const platform::WakeEvent& wake, push::ChangeNews& news) {
    if (!channel_) return Event::Lost;
    // A frame may be buffered already: only an empty channel is waited on.
    Event event = Take();
    if (event == Event::Nothing) {
        connection_->session.socket->WaitForInputOr(wake, timeoutMs);
        event = Take();
    }
    if (event == Event::Changed) news = taken_;
    return event;
}

bool PushWatch::SendStillThere() { return channel_ && channel_->Send(batch::Type::StillThere, {}); }

}  // namespace quillet::protocol
