// The start of a session on the wire, counted by a relay between a real client and a real server:
// which requests travel together, how many round trips pass before the first batch, and the
// extra batch streams, which log in once per session and whose failure does not fail it.

#include "protocol/wire_codes.h"
#include "tests/integration/sync_fixture.h"
#include "tests/support/counting_proxy.h"

#include <algorithm>
#include <iostream>

namespace quillet::integration {
namespace {

namespace command = protocol::command;
using quillet::test::CountingProxy;

constexpr std::int64_t kT1 = 1700000000;

bool IsBatch(std::uint8_t code) { return code == command::kBatchPut || code == command::kBatchGet; }

bool OpensBatch(const CountingProxy::Turn& t) { return std::any_of(t.codes.begin(), t.codes.end(), IsBatch); }

// The turns of one connection up to (not including) the one that opens its first batch.
std::vector<CountingProxy::Turn> BeforeFirstBatch(const std::vector<CountingProxy::Turn>& turns) {
    return {turns.begin(), std::find_if(turns.begin(), turns.end(), OpensBatch)};
}

// The turns of the session's own connection before the first batch on any of its connections
// (the streams already logged in may take every batch).
std::vector<CountingProxy::Turn> BeforeAnyBatch(const std::vector<std::vector<CountingProxy::Turn>>& connections) {
    std::uint64_t first = UINT64_MAX;
    for (const auto& turns : connections)
        for (const auto& turn : turns)
            if (OpensBatch(turn)) first = std::min(first, turn.order);
    std::vector<CountingProxy::Turn> out;
    for (const auto& turn : connections.front())
        if (turn.order < first) out.push_back(turn);
    return out;
}

std::string Described(const std::vector<CountingProxy::Turn>& turns) {
    std::string text;
    for (const auto& turn : turns) {
        text += "[";
        for (std::uint8_t code : turn.codes) text += " " + std::to_string(code);
        text += " ]";
    }
    return text;
}

class SessionStartTest : public SyncFixture {
protected:
    // One --once cycle of A through a counting relay.
    RunResult RunThrough(CountingProxy& proxy) {
        const std::uint16_t serverPort = port;
        port = proxy.Port();
        RunResult r = RunOnce(a);
        port = serverPort;
        return r;
    }
    void PutFiles(const std::string& root, const std::string& folder, int count) {
        for (int i = 0; i < count; ++i)
            Put(root, folder + "/f" + std::to_string(i) + ".txt", "file " + folder + std::to_string(i), kT1 + i);
    }
};

// With our server the requests that need no answer of the others go out as one burst, and the
// rescan's end is not polled; a plain server gets one request per round trip, in the order of
// the plain protocol.
TEST_F(SessionStartTest, TheStartsRequestsTravelTogetherOnlyToAServerThatPromisedIt) {
    const struct {
        const char* name;
        bool serverFeatures;
    } cases[] = {{"our server", true}, {"a plain server", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        serverPeerFeatures = k.serverFeatures;
        port = 0;
        ASSERT_NO_FATAL_FAILURE(StartServer());
        std::filesystem::remove_all(a.root);
        std::filesystem::remove_all(a.base);
        std::filesystem::remove_all(ServerRoot());
        std::filesystem::create_directories(ServerRoot());
        PutFiles(a.root, "up", 40);
        const Tree expected = ReadTree(a.root);
        CountingProxy proxy(port);
        ASSERT_TRUE(proxy.Listening());
        const RunResult r = RunThrough(proxy);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ReadTree(ServerRoot()), expected);
        const auto connections = proxy.Connections();
        ASSERT_FALSE(connections.empty());
        const std::vector<CountingProxy::Turn> start = BeforeAnyBatch(connections);
        // The connect is one round trip more.
        std::cout << k.name << ": " << start.size() + 1 << " turns of the session's connection before the first batch "
                  << (start.size() == connections[0].size() ? "(none came) " : "") << Described(start) << "\n";
        const auto holding = [&](std::uint8_t code) {
            return std::find_if(start.begin(), start.end(), [code](const CountingProxy::Turn& t) {
                return std::find(t.codes.begin(), t.codes.end(), code) != t.codes.end();
            });
        };
        ASSERT_NE(holding(command::kPrepareXmlFile), start.end()) << Described(start);
        if (k.serverFeatures) {
            const std::vector<std::uint8_t> burst = {command::kGetTemperature, command::kGetDiscSpace,
                                                     command::kRescanServerDelta, command::kPrepareXmlFile,
                                                     command::kFileReadyForTx};
            EXPECT_EQ(holding(command::kPrepareXmlFile)->codes, burst) << Described(start);
            EXPECT_EQ(holding(command::kRescanServerDone), start.end()) << Described(start);
            EXPECT_LT(start.size() + 1, 10u) << Described(start);
        } else {
            for (const auto& turn : connections[0]) EXPECT_LE(turn.codes.size(), 1u) << Described(connections[0]);
            ASSERT_GE(start.size(), 7u);
            const std::vector<std::uint8_t> plainStart = {command::kGetSessionKey,  command::kLogin,
                                                          command::kGetExternalIp,  command::kGetTemperature,
                                                          command::kGetDiscSpace,   command::kRescanServer,
                                                          command::kRescanServerDone};
            for (std::size_t i = 0; i < plainStart.size(); ++i) EXPECT_EQ(start[i].codes.front(), plainStart[i]) << i;
            EXPECT_LT(holding(command::kRescanServerDone), holding(command::kPrepareXmlFile));
            EXPECT_EQ(proxy.Accepted(), 1) << "a plain server was offered batch streams";
        }
        StopServer();
    }
}

// The extra streams log in once for the session, not once per pass (here one pass uploads and a
// later one downloads), and log out when the comparison is over. Streams the server does not let
// in leave the transfers to the session's own connection; a stream whose batch broke off gives
// way to a fresh one, and the files it did not carry go again.
TEST_F(SessionStartTest, BatchStreamsLogInOncePerSessionAndTheirFailureDoesNotFailIt) {
    const struct {
        const char* name;
        CountingProxy::Others others;
        bool reopened;  // a stream may be opened again after it broke
    } cases[] = {{"streams let in", CountingProxy::Others::Pass, false},
                 {"streams shut at once", CountingProxy::Others::Refuse, false},
                 {"a stream broken in its first batch", CountingProxy::Others::BreakInFirstBatch, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        port = 0;
        ASSERT_NO_FATAL_FAILURE(StartServer());
        std::filesystem::remove_all(a.root);
        std::filesystem::remove_all(a.base);
        std::filesystem::remove_all(ServerRoot());
        PutFiles(a.root, "up", 60);
        PutFiles(ServerRoot(), "down", 60);
        Tree expected = ReadTree(a.root);
        for (const auto& [path, file] : ReadTree(ServerRoot())) expected[path] = file;
        CountingProxy proxy(port, k.others);
        ASSERT_TRUE(proxy.Listening());
        const RunResult r = RunThrough(proxy);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ReadTree(ServerRoot()), expected);
        EXPECT_EQ(ReadTree(a.root), expected);
        // The session's own connection and three more (TransferStreams 4).
        if (k.reopened) EXPECT_GE(proxy.Accepted(), 4);
        else EXPECT_EQ(proxy.Accepted(), 4);
        if (k.others == CountingProxy::Others::Pass) {
            // A session with nothing to transfer (a deletion only) opens them all the same, and
            // they log out without having carried anything.
            std::filesystem::remove(a.root + "/up/f0.txt");
            expected.erase("up/f0.txt");
            CountingProxy idle(port);
            const RunResult again = RunThrough(idle);
            ASSERT_EQ(again.exitCode, 0) << again.output;
            EXPECT_EQ(ReadTree(ServerRoot()), expected);
            const auto connections = idle.Connections();
            ASSERT_EQ(connections.size(), 4u);
            for (std::size_t i = 1; i < connections.size(); ++i) {
                ASSERT_FALSE(connections[i].empty());
                EXPECT_EQ(connections[i].back().codes, std::vector<std::uint8_t>{command::kLogout})
                    << Described(connections[i]);
                EXPECT_EQ(BeforeFirstBatch(connections[i]).size(), connections[i].size()) << Described(connections[i]);
            }
        }
        StopServer();
    }
}

}  // namespace
}  // namespace quillet::integration
