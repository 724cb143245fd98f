#include "services/relay/forwarder.h"
#include "tests/relay/socket_pair.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quillet::relay {
namespace {

using test::Connect;
using test::SocketPair;

std::size_t SendSome(platform::TcpSocket& s, std::size_t count) {
    std::vector<std::uint8_t> data(count, 0x5A);
    std::size_t sent = 0;
    while (sent < count) {
        auto r = s.Send(data.data() + sent, count - sent);
        if (r.kind != platform::IoResult::Kind::Done) break;
        sent += r.count;
    }
    return sent;
}

std::size_t ReadAll(platform::TcpSocket& s, std::size_t count, int timeoutMs) {
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < count && std::chrono::steady_clock::now() < deadline) {
        if (!s.WaitReadable(50)) continue;
        auto r = s.Receive(buffer.data(), std::min(buffer.size(), count - got));
        if (r.kind == platform::IoResult::Kind::Done) got += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) break;
    }
    return got;
}

TEST(ForwarderTest, BytesGoBothWaysAndTheEndOfOneSideEndsTheSession) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    SocketPair client = Connect(listener), server = Connect(listener);
    std::atomic<bool> stop{false};
    ForwardResult result;
    std::thread relay([&] { result = Forward(client.far, server.near, 10000, stop); });
    ASSERT_EQ(SendSome(client.near, 1000), 1000u);
    EXPECT_EQ(ReadAll(server.far, 1000, 3000), 1000u);
    ASSERT_EQ(SendSome(server.far, 300), 300u);
    EXPECT_EQ(ReadAll(client.near, 300, 3000), 300u);
    client.near.Close();
    relay.join();
    EXPECT_EQ(result.toSecond, 1000u);
    EXPECT_EQ(result.toFirst, 300u);
}

TEST(ForwarderTest, PeerThatDoesNotReadHoldsBackOnlyItsOwnSession) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    SocketPair stalledClient = Connect(listener), stalledServer = Connect(listener);
    SocketPair client = Connect(listener), server = Connect(listener);
    std::atomic<bool> stop{false};
    std::thread stalled([&] { (void)Forward(stalledClient.far, stalledServer.near, 10000, stop); });
    std::thread healthy([&] { (void)Forward(client.far, server.near, 10000, stop); });
    // The stalled server never reads: its kernel buffers and the relay's buffer fill up.
    std::size_t pushed = 0;
    for (int i = 0; i < 200; ++i) {
        pushed += SendSome(stalledClient.near, 64 * 1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(pushed, 0u);
    ASSERT_EQ(SendSome(client.near, 5000), 5000u);
    EXPECT_EQ(ReadAll(server.far, 5000, 3000), 5000u);
    stop = true;
    stalled.join();
    healthy.join();
}

}  // namespace
}  // namespace quillet::relay
