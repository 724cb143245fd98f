// Server lists as folder deltas between our client and our server, against whole lists: after
// every kind of change a client that merges deltas and one that fetches whole lists end with the
// same tree; and each side keeps working with a peer that does not offer deltas.

#include "tests/integration/sync_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class FolderDeltaTest : public SyncFixture {
protected:
    FolderDeltaTest() {
        plain = {"PC-C", work / "c-base", work / "c-root", "anna", "secret-a", {}, {}, {{"PeerFeatures", "false"}}};
        fs::create_directories(plain.root);
    }
    std::string ServerListOf(const ClientSide& side) const {
        return quillet::test::TempFolder::Read(side.base + "/Config/Server_1_" + kProject + ".xml");
    }
    void ExpectAllAlike() {
        const Tree expected = ReadTree(ServerRoot());
        for (const ClientSide* side : {&a, &b, &plain}) {
            const Tree t = ReadTree(side->root);
            EXPECT_EQ(t, expected) << side->name << " holds:\n" << Describe(t) << "the server:\n" << Describe(expected);
        }
    }
    // The client that changed something first, then the others.
    void SyncAll(ClientSide* first = nullptr) {
        std::vector<ClientSide*> order = {&a, &b, &plain};
        if (first) {
            std::erase(order, first);
            order.insert(order.begin(), first);
        }
        for (ClientSide* side : order) {
            const RunResult r = RunOnce(*side);
            outputs[side->name] = r.output;
            ASSERT_EQ(r.exitCode, 0) << side->name << " output:\n" << r.output;
            // A delta that does not merge is told; every one of ours must merge.
            EXPECT_EQ(r.output.find("do not fit the list held here"), std::string::npos) << side->name << r.output;
        }
    }

    ClientSide plain;  // announces nothing: a plain client
    std::map<std::string, std::string> outputs;  // of each client's last run
};

TEST_F(FolderDeltaTest, DeltaAndWholeListsGiveTheSameSyncForEveryKindOfChange) {
    StartServer();
    Put(a.root, "top.txt", "top", kT1);
    Put(a.root, "Docs/letter.txt", "letter", kT1);
    Put(a.root, "Docs/Old/report.txt", "report", kT1);
    Put(a.root, "Photos/one.jpg", "one", kT1);
    ASSERT_NO_FATAL_FAILURE(SyncAll());
    ExpectAllAlike();
    // Clients with deltas hold lists with the server's key; the plain one a plain list.
    EXPECT_NE(ServerListOf(a).find("<ListKey>"), std::string::npos);
    EXPECT_EQ(ServerListOf(plain).find("<ListKey>"), std::string::npos);

    const struct {
        const char* what;
        ClientSide* by;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", &a, [] {}},
        {"a file added", &a, [&] { Put(a.root, "Docs/new.txt", "new", kT1 + 1); }},
        {"a file changed", &b, [&] { Put(b.root, "Docs/letter.txt", "letter 2", kT1 + 2); }},
        {"a file deleted", &a, [&] { fs::remove(fs::path(a.root) / "top.txt"); }},
        {"a folder added", &b, [&] { Put(b.root, "Music/Live/song.ogg", "song", kT1 + 3); }},
        {"a folder removed", &a, [&] { fs::remove_all(fs::path(a.root) / "Docs/Old"); }},
        {"changes by the plain client", &plain, [&] {
             Put(plain.root, "Photos/two.jpg", "two", kT1 + 4);
             fs::remove_all(fs::path(plain.root) / "Music");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_NO_FATAL_FAILURE(SyncAll(c.by));
        ExpectAllAlike();
        if (std::string(c.what) == "a file added") {
            // B fetched the one folder that changed, of the four, then none after its downloads.
            EXPECT_NE(outputs["PC-B"].find("server list folders fetched as changed: 1 / 4"), std::string::npos)
                << outputs["PC-B"];
            EXPECT_NE(outputs["PC-B"].find("server list folders fetched as changed: 0 / 4"), std::string::npos);
            EXPECT_EQ(outputs["PC-C"].find("fetched as changed"), std::string::npos);
        }
    }
    const Tree end = ReadTree(ServerRoot());
    EXPECT_EQ(end.count("Docs/Old/report.txt"), 0u);
    EXPECT_EQ(end.count("Music/Live/song.ogg"), 0u);
    EXPECT_EQ(end.count("Photos/two.jpg"), 1u);
    EXPECT_EQ(end.at("Docs/letter.txt").bytes, "letter 2");
}

TEST_F(FolderDeltaTest, AClientWithDeltasSyncsWithAServerThatOffersNone) {
    serverPeerFeatures = false;
    StartServer();
    Put(a.root, "Docs/letter.txt", "letter", kT1);
    SyncOk(a);
    SyncOk(b);
    Put(b.root, "Docs/answer.txt", "answer", kT1 + 1);
    fs::remove(fs::path(b.root) / "Docs/letter.txt");
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees({{"Docs/answer.txt", {"answer", kT1 + 1}}});
    EXPECT_EQ(ServerListOf(a).find("<ListKey>"), std::string::npos);
}

}  // namespace
}  // namespace quillet::integration
