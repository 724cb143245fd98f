#pragma once
// Moves bytes both ways between two connected sockets until either side closes, an error occurs,
// nothing moves for the idle limit, or stop is set. Each direction has a bounded buffer: a side
// that does not read holds back only its own peer (no more is read for it), never anything else.

#include "platform/socket.h"

#include <atomic>
#include <cstdint>

namespace quillet::relay {

struct ForwardResult {
    std::uint64_t toSecond = 0;  // bytes moved from first to second
    std::uint64_t toFirst = 0;
};

ForwardResult Forward(platform::TcpSocket& first, platform::TcpSocket& second, int idleLimitMs,
                      const std::atomic<bool>& stop);

}  // namespace quillet::relay
