#include "services/relay/forwarder.h"

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace quillet::relay {
namespace {

constexpr std::size_t kBufferSize = 128 * 1024;
constexpr int kPollMs = 200;  // how soon stop is noticed
// After one side has closed, what is still buffered for the other gets this long to leave.
constexpr int kFlushMs = 5000;

// Bytes read from one socket and not yet written to the other.
struct Pipe {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kBufferSize);
    std::size_t begin = 0, end = 0;
    bool sourceClosed = false;

    [[nodiscard]] bool Empty() const { return begin == end; }
    [[nodiscard]] bool HasRoom() const { return end < data.size(); }
};

enum class Step { Moved, Nothing, Closed, Failed };

Step ReadInto(platform::TcpSocket& from, Pipe& pipe) {
    const platform::IoResult r = from.Receive(pipe.data.data() + pipe.end, pipe.data.size() - pipe.end);
    switch (r.kind) {
        case platform::IoResult::Kind::Done: pipe.end += r.count; return Step::Moved;
        case platform::IoResult::Kind::WouldBlock: return Step::Nothing;
        case platform::IoResult::Kind::PeerClosed: pipe.sourceClosed = true; return Step::Closed;
        case platform::IoResult::Kind::Failed: return Step::Failed;
    }
    return Step::Failed;
}

Step WriteFrom(Pipe& pipe, platform::TcpSocket& to, std::uint64_t& moved) {
    const platform::IoResult r = to.Send(pipe.data.data() + pipe.begin, pipe.end - pipe.begin);
    if (r.kind == platform::IoResult::Kind::WouldBlock) return Step::Nothing;
    if (r.kind != platform::IoResult::Kind::Done) return Step::Failed;
    pipe.begin += r.count;
    moved += r.count;
    if (pipe.begin == pipe.end) pipe.begin = pipe.end = 0;
    return Step::Moved;
}

}  // namespace

ForwardResult Forward(platform::TcpSocket& first, platform::TcpSocket& second, int idleLimitMs,
                      const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    ForwardResult result;
    Pipe toSecond, toFirst;
    auto lastMove = Clock::now();
    std::optional<Clock::time_point> flushDeadline;
    while (!stop.load()) {
        // Once a side has closed, only what it sent before still goes out.
        if (toSecond.sourceClosed || toFirst.sourceClosed) {
            if (toSecond.Empty() && toFirst.Empty()) break;
            if (!flushDeadline) flushDeadline = Clock::now() + std::chrono::milliseconds(kFlushMs);
            if (Clock::now() > *flushDeadline) break;
        }
        const bool open = !toSecond.sourceClosed && !toFirst.sourceClosed;
        std::array<platform::PollRequest, 2> requests = {
            platform::PollRequest{&first, open && toSecond.HasRoom(), !toFirst.Empty()},
            platform::PollRequest{&second, open && toFirst.HasRoom(), !toSecond.Empty()},
        };
        if (!platform::PollSockets(requests, kPollMs)) {
            if (Clock::now() - lastMove > std::chrono::milliseconds(idleLimitMs)) break;
            continue;
        }
        bool failed = false;
        auto track = [&](Step s) {
            if (s == Step::Moved) lastMove = Clock::now();
            if (s == Step::Failed) failed = true;
        };
        if (requests[0].readable) track(ReadInto(first, toSecond));
        if (requests[1].readable) track(ReadInto(second, toFirst));
        if (requests[0].writable) track(WriteFrom(toFirst, first, result.toFirst));
        if (requests[1].writable) track(WriteFrom(toSecond, second, result.toSecond));
        if (failed) break;
    }
    return result;
}

}  // namespace quillet::relay
