// A server restored from a backup of its data folder: clients see by its generation that it lost
// changes, delete nothing and give it back what it lacks; without a generation the large-deletion
// guard holds a restore that lost most files.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ServerRestoreTest : public SyncFixture {
protected:
    // Both clients synced `kept` files, the data folder backed up, `lost` more synced, the backup
    // put back. Returns what A held before the restore.
    Tree SyncThenRestore(int kept, int lost) {
        StartServer();
        PutNumbered(a.root, 0, kept, kT1);
        SyncOk(a);
        SyncOk(b);
        BackUpData();
        PutNumbered(a.root, kept, lost, kT1);
        SyncOk(a);
        SyncOk(b);
        const Tree before = ReadTree(a.root);
        RestoreData();
        return before;
    }
};

TEST_F(ServerRestoreTest, ARestoredServerMakesNoClientDeleteAndGetsItsLostFilesBack) {
    const Tree before = SyncThenRestore(20, 10);
    ASSERT_EQ(before.size(), 30u);
    ASSERT_EQ(ReadTree(ServerRoot()).size(), 20u);

    // The first client to meet the restored server sees that it lost changes and gives them back;
    // the second then finds a server that lacks nothing.
    const RunResult first = RunOnce(b);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("the server is not in the state of the last sync"), std::string::npos) << first.output;
    EXPECT_EQ(ReadTree(ServerRoot()), before);
    SyncOk(a);
    ExpectSameTrees(before);
    EXPECT_EQ(ReadTree(ServerRoot()), before);
    // Healed: the next sessions are ordinary ones.
    const RunResult again = RunOnce(a);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output.find("the server is not in the state of the last sync"), std::string::npos) << again.output;
}

TEST_F(ServerRestoreTest, ARestoreThatLacksMoreThanHalfFromAServerWithoutGenerationIsHeld) {
    serverPeerFeatures = false;
    SyncThenRestore(10, 20);
    const RunResult r = RunOnce(b);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("20 files would be deleted in the project folder"), std::string::npos) << r.output;
    EXPECT_EQ(ReadTree(b.root).size(), 30u);
}

}  // namespace
}  // namespace quillet::integration
