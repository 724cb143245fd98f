// The batch transfers against every kind of peer: a client and a server that both speak them, and
// each of the two with the other switched off (PeerFeatures), syncing one tree through the server.

#include "protocol/protocol_context.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "shared/message_table.h"
#include "tests/integration/sync_fixture.h"
#include "tests/support/batch_driver.h"

#include <random>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Small and large, text and noise, in the root and deep down: every codec and route.
Tree MixedTree() {
    std::mt19937 random(7);
    std::string noise(700000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string text;
    while (text.size() < 1500000) text += "line " + std::to_string(text.size()) + " of a long text file\n";
    Tree tree;
    tree["readme.txt"] = {"hello", kT1};
    tree["docs/text.log"] = {text, kT1 + 2};
    tree["docs/deep/noise.bin"] = {noise, kT1 + 3};
    tree["docs/deep/middle.txt"] = {std::string(40000, 'm'), kT1 + 4};
    // More files for the plain path's two slots than they take at once: the later ones wait
    // their turn while small files go over the session's own connection.
    for (int i = 0; i < 5; ++i) tree["wide/w" + std::to_string(i) + ".bin"] = {noise.substr(i * 1000, 50000), kT1 + 6};
    for (int i = 0; i < 40; ++i) tree["many/f" + std::to_string(i) + ".txt"] = {"file " + std::to_string(i), kT1 + 5};
    return tree;
}

struct Peers {
    const char* name;
    bool client;
    bool server;
};

class FastPathTest : public SyncFixture, public ::testing::WithParamInterface<Peers> {};

TEST_P(FastPathTest, ATreeArrivesByteForByteWithItsTimes) {
    serverPeerFeatures = GetParam().server;
    if (!GetParam().client) generalExtra.push_back({"PeerFeatures", "false"});
    StartServer();
    const Tree tree = MixedTree();
    for (const auto& [path, file] : tree) Put(a.root, path, file.bytes, file.seconds);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees(tree);
    // Changed on B, back to A: replacing goes the same way.
    Tree changed = tree;
    changed["docs/text.log"] = {"shorter now", kT1 + 100};
    changed["many/f3.txt"] = {"three again", kT1 + 101};
    Put(b.root, "docs/text.log", "shorter now", kT1 + 100);
    Put(b.root, "many/f3.txt", "three again", kT1 + 101);
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees(changed);
    // Deleted and renamed on A, to B: as deletions and moves between our ends, as a deletion and
    // a new file where one end is plain.
    changed.erase("many/f7.txt");
    changed["docs/moved/noise.bin"] = changed["docs/deep/noise.bin"];
    changed.erase("docs/deep/noise.bin");
    std::filesystem::remove(a.root + "/many/f7.txt");
    std::filesystem::create_directories(a.root + "/docs/moved");
    std::filesystem::rename(a.root + "/docs/deep/noise.bin", a.root + "/docs/moved/noise.bin");
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees(changed);
}

INSTANTIATE_TEST_SUITE_P(EveryPairing, FastPathTest,
                         ::testing::Values(Peers{"FastClientFastServer", true, true},
                                           Peers{"FastClientPlainServer", true, false},
                                           Peers{"PlainClientFastServer", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Batched files cost no pause and are not held by the session's transfer limit: one session
// takes them all.
TEST_F(SyncFixture, BatchedFilesAreNotHeldByTheTransferLimit) {
    StartServer();
    for (int i = 0; i < 253; ++i) Put(a.root, "many/f" + std::to_string(i) + ".txt", "file " + std::to_string(i), kT1 + i);
    const Tree expected = ReadTree(a.root);
    const RunResult r = RunOnce(a);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Count(r.output, "Start scanning project"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "file transmitted"), 253u);
    EXPECT_EQ(ReadTree(ServerRoot()), expected);
}

// A server killed in the middle of a batch has made nothing durable under a file's name that is
// not whole: what it had received waits in its temporary folder and is never placed.
TEST_F(SyncFixture, AServerKilledMidBatchLeavesOnlyWholeFilesUnderTheirNames) {
    StartServer();
    protocol::SharedValues shared;
    shared.SetServerAddress("127.0.0.1");
    shared.serverPort.store(port);
    const protocol::Timing timing;
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    protocol::ServerConnection c(protocol::ProtocolContext{shared, timing, messages, site}, nullptr);
    c.session.globalKey = kGlobalKey;
    c.session.announceFeatures = protocol::feature::kAllKnown;
    ASSERT_TRUE(c.ReplaceSocket());
    std::string hash;
    ASSERT_TRUE(protocol::OpenSession(c, {kProject, "Project1", a.user, a.password, a.name}, protocol::ProjectLink{},
                                      protocol::SessionRole::Main, hash));
    quillet::test::HandDrivenBatch batch(c);
    ASSERT_TRUE(batch.started);
    const std::string first(300000, 'f'), second(200000, 's');
    ASSERT_TRUE(batch.File(0, "first.bin", first));
    ASSERT_TRUE(batch.Head(1, "second.bin", second.size()));
    ASSERT_TRUE(batch.Data(second.substr(0, 100000)));
    ASSERT_TRUE(batch.Acknowledged(4));
    ASSERT_TRUE(server->Send(platform::ChildSignal::Kill));
    (void)server->Wait(20000);
    server.reset();
    const Tree left = ReadTree(ServerRoot());
    for (const auto& [path, file] : left) EXPECT_TRUE(path == "first.bin" && file.bytes == first) << path;
}

}  // namespace
}  // namespace quillet::integration
