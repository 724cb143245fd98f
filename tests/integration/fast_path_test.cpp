// The batch transfers against every kind of peer: a client and a server that both speak them, and
// each of the two with the other switched off (PeerFeatures), syncing one tree through the server.

#include "tests/integration/sync_fixture.h"

#include <random>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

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
}

INSTANTIATE_TEST_SUITE_P(EveryPairing, FastPathTest,
                         ::testing::Values(Peers{"FastClientFastServer", true, true},
                                           Peers{"FastClientPlainServer", true, false},
                                           Peers{"PlainClientFastServer", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::integration
