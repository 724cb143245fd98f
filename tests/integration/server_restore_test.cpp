// A server restored from a backup of its data folder: clients see by its generation that it lost
// changes, delete nothing and give it back what it lacks.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ServerRestoreTest : public SyncFixture {
protected:
    static void PutFiles(const std::string& root, int first, int count) { PutNumbered(root, first, count, kT1); }
};

TEST_F(ServerRestoreTest, ARestoredServerMakesNoClientDeleteAndGetsItsLostFilesBack) {
    StartServer();
    PutFiles(a.root, 0, 20);
    SyncOk(a);
    SyncOk(b);
    BackUpData();
    PutFiles(a.root, 20, 10);
    SyncOk(a);
    SyncOk(b);
    const Tree before = ReadTree(a.root);
    ASSERT_EQ(before.size(), 30u);
    RestoreData();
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

}  // namespace
}  // namespace quillet::integration
