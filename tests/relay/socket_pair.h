#pragma once
// A connected pair of sockets on 127.0.0.1: near connected to the listener, far its accepted end.

#include "platform/socket.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillet::relay::test {

struct SocketPair {
    platform::TcpSocket near, far;
};

inline SocketPair Connect(platform::TcpListener& listener) {
    SocketPair p;
    EXPECT_TRUE(p.near.Create());
    EXPECT_TRUE(p.near.StartConnect("127.0.0.1", listener.Port()));
    auto accepted = listener.Accept(2000);
    EXPECT_TRUE(accepted);
    if (accepted) p.far = std::move(*accepted);
    EXPECT_TRUE(p.near.WaitConnected(2000));
    return p;
}

}  // namespace quillet::relay::test
