#pragma once
// BatchChannel: batch frames over a byte link, one object per batch and connection end. Sends
// encrypt with the key stream of the own direction, reads decrypt with the other one. What has
// arrived is buffered, so a sender can look for acknowledgements without waiting.

#include "protocol/batch_frames.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::batch {

// The bytes of one connection, as the client's socket or the server's connection give them.
class BatchLink {
public:
    virtual ~BatchLink() = default;
    // Sends every byte; false on an error or a stall.
    virtual bool Send(std::span<const std::uint8_t> bytes) = 0;
    // Up to out.size() bytes that have arrived, waiting up to timeoutMs for the first (0: none);
    // 0 on a time-out. closed is set once nothing can arrive any more.
    virtual std::size_t ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed) = 0;
};

struct Frame {
    Type type = Type::Data;
    std::span<const std::uint8_t> body;  // valid until the next Next()
};

enum class Arrival { Frame, Nothing, Broken };

class BatchChannel {
public:
    BatchChannel(BatchLink& link, const CRijndael& keyed, const Nonce& nonce, Direction own);

    [[nodiscard]] bool Send(Type type, std::span<const std::uint8_t> body);
    // The end of a sent file, carrying the digest of what was sent (32 hex digits).
    [[nodiscard]] bool SendFileEnd(const std::string& digest) {
        return Send(Type::FileEnd, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(digest.data()), digest.size()));
    }
    // A frame held back to go out with the next ones in one write (the frames of small files are
    // a few hundred bytes each). Held frames go before anything sent later, and out at the
    // latest when Next is to wait: the peer may be waiting for them. One thread only.
    [[nodiscard]] bool Queue(Type type, std::span<const std::uint8_t> body);
    [[nodiscard]] bool Flush();
    [[nodiscard]] std::size_t Held() const { return held_.size(); }
    // The next whole frame, waiting up to timeoutMs for it (0: only what has arrived). Broken: the
    // link closed or bytes came that are no frame; the batch cannot go on.
    // Held frames are sent first when it is to wait.
    [[nodiscard]] Arrival Next(Frame& frame, int timeoutMs);

private:
    bool Fill(int timeoutMs);

    BatchLink& link_;
    FrameCipher send_;
    FrameCipher receive_;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> held_;  // whole frames, already encrypted
    std::vector<std::uint8_t> in_;
    std::size_t start_ = 0;  // first unread byte of in_
    std::size_t end_ = 0;    // one past the last received byte
    bool closed_ = false;
};

}  // namespace quillet::protocol::batch
