#include "services/storage/connection.h"

#include "protocol/request_frames.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace quillet::storage {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ReadOutcome Connection::ReadExact(std::size_t at, std::size_t count, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < count) {
        if (stopping_) return ReadOutcome::Stopping;
        // What has arrived is taken at once (the rest of a frame mostly has): only an empty socket
        // is waited for.
        const auto r = socket_.Receive(buffer_.data() + at + got, count - got);
        if (r.kind == platform::IoResult::Kind::Done) {
            got += r.count;
            continue;
        }
        if (r.kind == platform::IoResult::Kind::PeerClosed || r.kind == platform::IoResult::Kind::Failed)
            return ReadOutcome::Closed;
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return ReadOutcome::Stalled;
        (void)socket_.WaitReadable(std::min(left, stopCheckMs_));
    }
    return ReadOutcome::Frame;
}

ReadOutcome Connection::ReadFrame(int idleMs, int frameMs) {
    length_ = 0;
    const auto idleDeadline = Clock::now() + std::chrono::milliseconds(idleMs);
    for (;;) {
        if (stopping_) return ReadOutcome::Stopping;
        const int left = MillisecondsLeft(idleDeadline);
        if (left == 0) return ReadOutcome::Idle;
        if (socket_.WaitReadable(std::min(left, stopCheckMs_))) break;
    }
    if (buffer_.size() < 4) buffer_.resize(4);
    ReadOutcome r = ReadExact(0, 4, frameMs);
    if (r != ReadOutcome::Frame) return r;
    const std::size_t total = protocol::RequestFrameLength(std::span<const std::uint8_t, 4>(buffer_.data(), 4));
    if (total == 0) return ReadOutcome::BadMagic;
    // The buffer grows to the largest frame only for connections that send one.
    if (buffer_.size() < total) buffer_.resize(total);
    r = ReadExact(4, total - 4, frameMs);
    if (r != ReadOutcome::Frame) return r;
    length_ = total;
    return ReadOutcome::Frame;
}

std::size_t Connection::ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        if (stopping_) {
            closed = true;
            return 0;
        }
        const auto r = socket_.Receive(out.data(), out.size());
        if (r.kind == platform::IoResult::Kind::Done) return r.count;
        if (r.kind == platform::IoResult::Kind::PeerClosed || r.kind == platform::IoResult::Kind::Failed) {
            closed = true;
            return 0;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return 0;
        (void)socket_.WaitReadable(std::min(left, stopCheckMs_));
    }
}

void Connection::WaitForInputOr(const platform::WakeEvent& wake, int timeoutMs) {
    platform::WaitForInputOr(socket_, wake, timeoutMs);
}

bool Connection::Send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(sendLimitMs_);
    while (sent < bytes.size()) {
        if (MillisecondsLeft(deadline) == 0 || stopping_) return false;
        const auto r = socket_.Send(bytes.data() + sent, bytes.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
        else if (r.kind == platform::IoResult::Kind::WouldBlock) (void)socket_.WaitWritable(stopCheckMs_);
        else return false;
    }
    return true;
}

}  // namespace quillet::storage
