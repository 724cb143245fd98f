#pragma once
// A batch driven frame by frame over a logged-in connection, as no well-behaved client would
// drive it: for the server's answers to wrong digests, to batches cut off half way and to peers
// that ask too much of it.

#include "protocol/batch_channel.h"
#include "protocol/batch_start.h"
#include "protocol/server_connection.h"
#include "shared/md5.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quillet::test {

inline std::string Digest(const std::string& bytes) {
    CMD5 md5;
    return md5.HashBytes(bytes.data(), bytes.size());
}

class HandDrivenBatch {
public:
    static constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

    // code: kBatchPut or kBatchGet, with a nonce drawn as the client draws it.
    explicit HandDrivenBatch(protocol::ServerConnection& c, std::uint8_t code = protocol::command::kBatchPut) {
        started = protocol::StartBatch(c, code, nonce_);
        Open(c);
    }
    // With the given nonce, whether or not the session has used it before.
    HandDrivenBatch(protocol::ServerConnection& c, std::uint8_t code, const protocol::batch::Nonce& nonce) : nonce_(nonce) {
        started = protocol::RequestBatch(c, code, nonce_);
        Open(c);
    }
    bool Head(std::uint32_t index, const std::string& name, std::size_t size,
              protocol::batch::Codec codec = protocol::batch::Codec::Raw) {
        return channel_->Send(protocol::batch::Type::FileHead,
                              protocol::batch::WriteFileHead({index, "RootFolder", name, kWindowsTime,
                                                              static_cast<std::int64_t>(size), codec}));
    }
    bool Get(std::uint32_t index, const std::string& name, std::int64_t bound) {
        return channel_->Send(protocol::batch::Type::GetFile, protocol::batch::WriteGetFile({index, "RootFolder", name, bound}));
    }
    bool Ack(std::uint32_t count) { return channel_->Send(protocol::batch::Type::Ack, protocol::batch::WriteAck(count)); }
    protocol::batch::Arrival Next(protocol::batch::Frame& frame, int timeoutMs) { return channel_->Next(frame, timeoutMs); }
    // In pieces of a chunk; a few, so that the window never fills.
    bool Data(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += protocol::batch::kChunkSize)
            if (!channel_->Send(protocol::batch::Type::Data,
                                Bytes(bytes).subspan(at, std::min(protocol::batch::kChunkSize, bytes.size() - at))))
                return false;
        return true;
    }
    bool End(const std::string& digest) { return channel_->Send(protocol::batch::Type::FileEnd, Bytes(digest)); }
    bool File(std::uint32_t index, const std::string& name, const std::string& bytes) {
        return Head(index, name, bytes.size()) && Data(bytes) && End(Digest(bytes));
    }
    bool Finish() { return channel_->Send(protocol::batch::Type::BatchEnd, {}); }
    // Any frame, as it is given.
    bool Send(protocol::batch::Type type, std::span<const std::uint8_t> body) { return channel_->Send(type, body); }
    // The results the server gave by index, reading up to its end of the batch.
    std::map<std::uint32_t, protocol::batch::FileResult> Results() {
        std::map<std::uint32_t, protocol::batch::FileResult> results;
        for (int i = 0; i < 1000; ++i) {
            protocol::batch::Frame frame;
            if (channel_->Next(frame, 5000) != protocol::batch::Arrival::Frame ||
                frame.type == protocol::batch::Type::BatchEnd)
                break;
            const auto r = frame.type == protocol::batch::Type::Result ? protocol::batch::ReadResult(frame.body) : std::nullopt;
            if (r) results[r->index] = r->result;
        }
        return results;
    }
    std::optional<protocol::batch::FileResult> ResultOf(std::uint32_t index) {
        const auto results = Results();
        const auto found = results.find(index);
        return found == results.end() ? std::nullopt : std::optional(found->second);
    }
    // Waits until the server has acknowledged count data frames: they are then on its disc.
    bool Acknowledged(std::uint32_t count) {
        for (int i = 0; i < 1000; ++i) {
            protocol::batch::Frame frame;
            if (channel_->Next(frame, 5000) != protocol::batch::Arrival::Frame) return false;
            const auto n = frame.type == protocol::batch::Type::Ack ? protocol::batch::ReadAck(frame.body) : std::nullopt;
            if (n && *n >= count) return true;
        }
        return false;
    }
    bool started = false;

private:
    void Open(protocol::ServerConnection& c) {
        if (!started) return;
        link_ = std::make_unique<protocol::SocketBatchLink>(*c.session.socket);
        channel_ = std::make_unique<protocol::batch::BatchChannel>(*link_, c.session.cipher, nonce_,
                                                                   protocol::batch::Direction::ClientToServer);
    }
    static std::span<const std::uint8_t> Bytes(const std::string& s) {
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    protocol::batch::Nonce nonce_{};
    std::unique_ptr<protocol::SocketBatchLink> link_;
    std::unique_ptr<protocol::batch::BatchChannel> channel_;
};

}  // namespace quillet::test
