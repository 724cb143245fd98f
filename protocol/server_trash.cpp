#include "protocol/server_trash.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/batch_codec.h"
#include "protocol/batch_transfer.h"
#include "protocol/peer_features.h"
#include "protocol/server_connection.h"
#include "protocol/socket_class.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"
#include "shared/md5.h"

namespace quillet::protocol {

using batch::Type;

bool ServerTrash::Offered(const ServerConnection& c) {
    return BatchTransferInForce(c) && (c.session.peerAnswer->features & feature::kTrashHistory) != 0;
}

bool ServerTrash::Open(ServerConnection& c) {
    batch::Nonce nonce{};
    if (!Offered(c) || !StartBatch(c, command::kTrashHistory, nonce)) return false;
    connection_ = &c;
    link_.emplace(*c.session.socket);
    channel_.emplace(*link_, c.session.cipher, nonce, batch::Direction::ClientToServer);
    return true;
}

bool ServerTrash::Next(batch::Frame& frame) {
    return channel_ && channel_->Next(frame, connection_->context.timing.batchReplyTimeoutMs) == batch::Arrival::Frame;
}

ServerTrash::Fetched ServerTrash::Broke() {
    AbandonSession(*connection_);
    channel_.reset();
    return Fetched::Broken;
}

std::optional<ServerTrash::Listing> ServerTrash::List(const trash::Ask& ask) {
    const std::vector<std::uint8_t> body = trash::WriteAsk(ask);
    if (!channel_ || body.empty() || !channel_->Send(Type::TrashAsk, body)) {
        if (channel_) (void)Broke();
        return std::nullopt;
    }
    Listing listing;
    for (;;) {
        batch::Frame frame;
        if (!Next(frame)) break;
        if (frame.type == Type::TrashEntry) {
            auto entry = trash::ReadEntry(frame.body);
            if (!entry || listing.entries.size() == trash::kMostEntries) break;
            listing.entries.push_back(std::move(*entry));
            continue;
        }
        if (frame.type != Type::TrashListEnd) break;
        const auto end = trash::ReadListEnd(frame.body);
        if (!end || end->count != listing.entries.size()) break;
        listing.truncated = end->truncated;
        return listing;
    }
    (void)Broke();
    return std::nullopt;
}

ServerTrash::Fetched ServerTrash::Fetch(const FetchRequest& request) {
    const std::vector<std::uint8_t> body = trash::WriteFetch({request.stored, request.bound});
    if (!channel_ || body.empty() || !channel_->Send(Type::TrashFetch, body)) return channel_ ? Broke() : Fetched::Broken;
    batch::Frame frame;
    if (!Next(frame)) return Broke();
    if (frame.type == Type::Result) {
        const auto result = batch::ReadResult(frame.body);
        if (!result || result->index != 0) return Broke();
        switch (result->result) {
            case batch::FileResult::NotFound: return Fetched::NotFound;
            case batch::FileResult::TooLarge: return Fetched::TooLarge;
            default: return Fetched::Failed;
        }
    }
    const auto head = frame.type == Type::FileHead ? batch::ReadFileHead(frame.body) : std::nullopt;
    const std::size_t slash = request.stored.rfind('/');
    if (!head || head->index != 0 || head->size > request.bound || head->folder != request.stored.substr(0, slash) ||
        head->name != request.stored.substr(slash + 1))
        return Broke();
    platform::File file;
    if (!file.Open(request.target, platform::FileMode::CreateNew)) return Broke();
    // From here on a failure removes what was written.
    bool written = true;
    Md5 md5;
    batch::ChunkDecoder decoder;
    if (!decoder.Begin(head->codec, static_cast<std::uint64_t>(head->size))) written = false;
    for (;;) {
        if (!Next(frame)) {
            (void)platform::RemoveFile(request.target);
            return Broke();
        }
        if (frame.type == Type::Data) {
            written = written && decoder.Decode(frame.body, [&](std::span<const std::uint8_t> bytes) {
                md5.Update(bytes.data(), bytes.size());
                return file.Write(bytes.data(), bytes.size());
            });
            continue;
        }
        if (frame.type == Type::FileDrop) {
            (void)platform::RemoveFile(request.target);
            return Fetched::Failed;
        }
        const auto digest = frame.type == Type::FileEnd ? batch::ReadFileEnd(frame.body) : std::nullopt;
        if (!digest) {
            (void)platform::RemoveFile(request.target);
            return Broke();
        }
        std::uint8_t raw[16];
        md5.Final(raw);
        written = written && decoder.Complete() && decoder.Produced() == static_cast<std::uint64_t>(head->size) &&
                  HexLower(raw, sizeof raw) == *digest && file.Sync();
        file.Close();
        if (!written) {
            (void)platform::RemoveFile(request.target);
            return Fetched::Failed;
        }
        return Fetched::Whole;
    }
}

bool ServerTrash::Close() {
    if (!channel_) return false;
    batch::Frame frame;
    const bool ended = channel_->Send(Type::BatchEnd, {}) && Next(frame) && frame.type == Type::BatchEnd;
    channel_.reset();
    if (!ended) AbandonSession(*connection_);
    return ended;
}

}  // namespace quillet::protocol
