#include "protocol/socket_class.h"

#include "scripted_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quillet::protocol {
namespace {

using test::Bytes;
using test::PeerLink;
using test::ScriptedPeer;

Timing ShortTiming() {
    Timing t;
    t.connectTimeoutMs = 1000;
    t.sendStallMs = 3000;
    return t;
}

TEST(SocketClassTest, ReceiveWithTimeoutZeroOnAnIdleConnectionReturnsNothing) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) { link.Quiet(2000); });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    std::uint8_t buffer[16];
    EXPECT_EQ(s.ReceiveTimed(buffer, sizeof buffer, 0), 0u);
    s.Close();
}

TEST(SocketClassTest, ReceiveCollectsWhatArrivedWhenThePeerSendsFewerBytes) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.Write({1, 2, 3, 4, 5});
        link.Quiet(2000);
    });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    std::uint8_t buffer[7] = {};
    EXPECT_EQ(s.ReceiveTimed(buffer, 7, 300), 5u);
    EXPECT_EQ(buffer[4], 5);
    s.Close();
}

TEST(SocketClassTest, ReceiveGathersPiecesThatArriveSeparately) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.Write({1, 2});
        PeerLink::Pause(50);
        link.Write({3, 4, 5, 6, 7});
        link.Quiet(2000);
    });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    std::uint8_t buffer[7] = {};
    EXPECT_EQ(s.ReceiveTimed(buffer, 7, 3000), 7u);
    EXPECT_EQ(buffer[6], 7);
    s.Close();
}

TEST(SocketClassTest, ConnectDoesNotSwallowThePeersFirstBytes) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.Write({0xCC, 0x33, 0x01});
        link.Quiet(2000);
    });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    std::uint8_t buffer[3] = {};
    ASSERT_EQ(s.ReceiveTimed(buffer, 3, 2000), 3u);
    EXPECT_EQ(buffer[0], 0xCC);
    s.Close();
}

TEST(SocketClassTest, SendAllDeliversALargeBlockToASlowReader) {
    constexpr std::size_t total = 64042 * 8;
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        Bytes all;
        while (all.size() < total) {
            Bytes piece = link.Read(std::min<std::size_t>(4000, total - all.size()), 3000);
            if (piece.empty()) break;
            all.insert(all.end(), piece.begin(), piece.end());
            PeerLink::Pause(1);
        }
        self.Keep(all);
    });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    Bytes data(total);
    for (std::size_t i = 0; i < total; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_TRUE(s.SendAll(data.data(), data.size()));
    peer.Join();
    ASSERT_EQ(peer.Received().size(), 1u);
    EXPECT_EQ(peer.Received()[0], data);
    s.Close();
}

TEST(SocketClassTest, ConnectToAPortWithoutListenerFails) {
    std::uint16_t port;
    {
        platform::TcpListener l;
        ASSERT_TRUE(l.Listen("127.0.0.1", 0));
        port = l.Port();
    }
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    EXPECT_FALSE(s.ConnectTo("127.0.0.1", port));
    EXPECT_FALSE(s.IsConnected());
}

TEST(SocketClassTest, ClosedObjectCannotBeCreatedAgainButAFreshOneCan) {
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    s.Close();
    EXPECT_FALSE(s.CreateClient());
    CSocketClass fresh(ShortTiming());
    EXPECT_TRUE(fresh.CreateClient());
}

TEST(SocketClassTest, SendAndConnectBeforeCreateRecordTheirErrors) {
    CSocketClass s(ShortTiming());
    std::uint8_t b = 0;
    EXPECT_FALSE(s.SendAll(&b, 1));
    EXPECT_EQ(s.LastError(), kErrorNotCreated);
    EXPECT_FALSE(s.ConnectTo("127.0.0.1", 1));
    EXPECT_EQ(s.LastError(), kErrorNotCreated);
    ASSERT_TRUE(s.CreateClient());
    EXPECT_FALSE(s.SendAll(&b, 1));
    EXPECT_EQ(s.LastError(), kErrorNotConnected);
}

TEST(SocketClassTest, ReceiveAfterThePeerClosedReturnsWhatCameWithoutWaitingForever) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        link.Write({9, 9});
        link.Close();
    });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    peer.Join();
    std::uint8_t buffer[8];
    EXPECT_EQ(s.ReceiveTimed(buffer, 8, 60000), 2u);
}

TEST(SocketClassTest, ConnectResolvesAHostName) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) { link.Quiet(1000); });
    CSocketClass s(ShortTiming());
    ASSERT_TRUE(s.CreateClient());
    EXPECT_TRUE(s.ConnectTo("localhost", peer.Port()));
    s.Close();
}

// The byte budgets of a process, as the shared values hold them, for the throttled sockets below.
class ThrottledSocketTest : public ::testing::Test {
protected:
    static double SecondsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static Bytes Pattern(std::size_t count) {
        Bytes data(count);
        for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
        return data;
    }

    platform::StopSignal stop;
    BandwidthLimits limits{stop};
};

TEST_F(ThrottledSocketTest, SendAllUnderAnUploadLimitTakesAsLongAsTheLimitSays) {
    constexpr std::size_t total = 1024 * 1024;
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) { self.Keep(link.Read(total, 30000)); });
    limits.upload.SetRate(512 * 1024);
    CSocketClass s(ShortTiming(), &limits);
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    const Bytes data = Pattern(total);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(s.SendAll(data.data(), data.size()));
    // 1 MiB at 512 KiB/s is two seconds, less what the bucket may hold at the start.
    EXPECT_GE(SecondsSince(start), 1.5);
    peer.Join();
    ASSERT_EQ(peer.Received().size(), 1u);
    EXPECT_EQ(peer.Received()[0], data);
    s.Close();
}

TEST_F(ThrottledSocketTest, AReceiveDoesNotTimeOutWhileItWaitsForItsDownloadBudget) {
    constexpr std::size_t total = 256 * 1024;
    const Bytes data = Pattern(total);
    ScriptedPeer peer([&data](PeerLink& link, ScriptedPeer&) {
        link.Write(data);
        link.Quiet(20000);
    });
    limits.download.SetRate(128 * 1024);
    CSocketClass s(ShortTiming(), &limits);
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    Bytes received(total);
    const auto start = std::chrono::steady_clock::now();
    // Two seconds of budget against half a second of time-out: the peer was never late.
    EXPECT_EQ(s.ReceiveTimed(received.data(), total, 500), total);
    EXPECT_GE(SecondsSince(start), 1.5);
    EXPECT_EQ(received, data);
    s.Close();
}

TEST_F(ThrottledSocketTest, AStopEndsAThrottledSendAtOnce) {
    constexpr std::size_t total = 4 * 1024 * 1024;
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) { (void)link.Read(total, 20000); });
    limits.upload.SetRate(16 * 1024);  // four minutes for the whole
    CSocketClass s(ShortTiming(), &limits);
    ASSERT_TRUE(s.CreateClient());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    const Bytes data = Pattern(total);
    std::future<bool> sending = std::async(std::launch::async, [&] { return s.SendAll(data.data(), data.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.Set();
    ASSERT_EQ(sending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(sending.get());
    EXPECT_EQ(s.LastError(), kErrorStopped);
    s.Close();
}

}  // namespace
}  // namespace quillet::protocol
