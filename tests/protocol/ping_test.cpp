#include "protocol/ping.h"

#include "platform/mutex.h"
#include "protocol/frames.h"
#include "protocol/notice_sink.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "scripted_peer.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <gtest/gtest.h>


namespace quillet::protocol {
namespace {

using test::Bytes;
using test::PeerLink;
using test::ReplyFrame;
using test::ScriptedPeer;

class LogSink : public NoticeSink {
public:
    void PostLogLine(LogRecord r) override {
        platform::MutexLock lock(mutex_);
        logs_.push_back(r.text);
    }
    void PostRecreateSocket(protocol::ProjectHandle*) override {}
    void PostStorePassword(protocol::ProjectHandle*) override {}
    void PostInfoNotice(std::string) override {}
    void PostErrorNotice(std::string) override {}
    void PostPasswordChanged() override {}
    void PostTransferProgress(TransferProgress) override {}
    std::vector<std::string> Logs() {
        platform::MutexLock lock(mutex_);
        return logs_;
    }

private:
    platform::Mutex mutex_;
    std::vector<std::string> logs_ GUARDED_BY(mutex_);
};

struct PingCase {
    const char* name;
    Bytes reply;
    bool ok;
    std::string log;
};

TEST(PingTest, RepliesAreJudgedAndTheFailureIsTriedOnceMore) {
    const Bytes corrupt = {0xCC, 0x33, 0x01, 0x02, 0xCC, 0x33, 0x00};
    const PingCase cases[] = {
        {"success", ReplyFrame(0x01, {0xCC, 0x33}), true, "Ping success"},
        {"short", {0xCC, 0x33, 0x01}, false, "Network: no answer from server Ping"},
        {"corrupt", corrupt, false, "Network: corrupt answer from server Ping"},
        {"payload", ReplyFrame(0x01, {0x55, 0x33}), false, "Network: Payload error: Ping"},
    };
    for (const auto& k : cases) {
        SiteSettings site = SiteSettings::BuiltIn();
        Timing timing;
        timing.pingTimeoutMs = 200;
        timing.connectTimeoutMs = 1000;
        MessageTable messages;
        LoadMessageTable(messages, 0x0409);
        SharedValues shared;
        shared.SetServerAddress("127.0.0.1");
        const int connections = k.ok ? 1 : 2;
        ScriptedPeer peer(
            [&k](PeerLink& link, ScriptedPeer& self) {
                self.Keep(link.Read(7, 2000));
                link.Write(k.reply);
                link.Quiet(500);
            },
            connections);
        shared.serverPort.store(peer.Port());
        LogSink sink;
        PingResult r = PingServer(ProtocolContext{shared, timing, messages, site}, &sink, nullptr);
        peer.Join();
        EXPECT_EQ(r.ok, k.ok) << k.name;
        EXPECT_EQ(r.boxText, k.ok ? "Ping Server success" : "Ping Server failed") << k.name;
        ASSERT_EQ(peer.Received().size(), static_cast<std::size_t>(connections)) << k.name;
        EXPECT_EQ(peer.Received()[0], Bytes(frames::kPing.begin(), frames::kPing.end()));
        const std::vector<std::string> logs = sink.Logs();
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs.back(), k.log) << k.name;
    }
}

}  // namespace
}  // namespace quillet::protocol
