#include "protocol/batch_channel.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol::batch {
namespace {

Direction Other(Direction d) {
    return d == Direction::ClientToServer ? Direction::ServerToClient : Direction::ClientToServer;
}

constexpr std::size_t kInputSize = kHeaderSize + kBodyMax + 64 * 1024;

}  // namespace

BatchChannel::BatchChannel(BatchLink& link, const CRijndael& keyed, const Nonce& nonce, Direction own)
    : link_(link), send_(keyed, nonce, own), receive_(keyed, nonce, Other(own)),
      out_(kHeaderSize + kBodyMax), in_(kInputSize) {}

bool BatchChannel::Queue(Type type, std::span<const std::uint8_t> body) {
    if (body.size() > kBodyMax) return false;
    const std::size_t at = held_.size();
    held_.resize(at + kHeaderSize + body.size());
    WriteHeader(FrameHeader{type, static_cast<std::uint32_t>(body.size())},
                std::span<std::uint8_t, kHeaderSize>(held_.data() + at, kHeaderSize));
    if (!body.empty()) std::memcpy(held_.data() + at + kHeaderSize, body.data(), body.size());
    send_.Apply(std::span<std::uint8_t>(held_.data() + at + kHeaderSize, body.size()));
    return true;
}

bool BatchChannel::Flush() {
    if (held_.empty()) return true;
    const bool sent = link_.Send(held_);
    held_.clear();
    return sent;
}

bool BatchChannel::Send(Type type, std::span<const std::uint8_t> body) {
    // Behind what is held: the key stream runs in the order the frames were coded.
    if (!held_.empty()) return Queue(type, body) && Flush();
    if (body.size() > kBodyMax) return false;
    WriteHeader(FrameHeader{type, static_cast<std::uint32_t>(body.size())},
                std::span<std::uint8_t, kHeaderSize>(out_.data(), kHeaderSize));
    if (!body.empty()) std::memcpy(out_.data() + kHeaderSize, body.data(), body.size());
    send_.Apply(std::span<std::uint8_t>(out_.data() + kHeaderSize, body.size()));
    return link_.Send(std::span<const std::uint8_t>(out_.data(), kHeaderSize + body.size()));
}

bool BatchChannel::Fill(int timeoutMs) {
    if (closed_) return false;
    if (start_ > 0 && (end_ == start_ || in_.size() - end_ < kHeaderSize + kBodyMax)) {
        std::memmove(in_.data(), in_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    const std::size_t got =
        link_.ReceiveSome(std::span<std::uint8_t>(in_.data() + end_, in_.size() - end_), timeoutMs, closed_);
    end_ += got;
    return got > 0;
}

Arrival BatchChannel::Next(Frame& frame, int timeoutMs) {
    if (timeoutMs > 0 && !Flush()) return Arrival::Broken;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        const std::size_t have = end_ - start_;
        if (have >= kHeaderSize) {
            const auto header = ParseHeader(std::span<const std::uint8_t>(in_.data() + start_, kHeaderSize));
            if (!header) return Arrival::Broken;
            if (have >= kHeaderSize + header->length) {
                const std::span<std::uint8_t> body(in_.data() + start_ + kHeaderSize, header->length);
                receive_.Apply(body);
                start_ += kHeaderSize + header->length;
                frame = Frame{header->type, body};
                return Arrival::Frame;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int wait = static_cast<int>(std::max<long long>(0, left.count()));
        if (!Fill(wait)) {
            if (closed_) return Arrival::Broken;
            if (wait == 0) return Arrival::Nothing;
        }
    }
}

}  // namespace quillet::protocol::batch
