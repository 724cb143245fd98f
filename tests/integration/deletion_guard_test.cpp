// The guards against mass deletion over real processes: a large deletion held on each side until
// the user confirms it, and an emptied root.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class DeletionGuardTest : public SyncFixture {
protected:
    static void PutFiles(const std::string& root, int first, int count) { PutNumbered(root, first, count, kT1); }
    static std::size_t Count(const std::string& root) { return ReadTree(root).size(); }
    static bool Says(const RunResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
    std::vector<std::string> Confirm(const std::string& option) const { return {option, kProject}; }
};

TEST_F(DeletionGuardTest, ALargeDeletionIsHeldOnEachSideUntilConfirmedAndThenCarriedOutOnce) {
    StartServer();
    PutFiles(a.root, 0, 20);
    SyncOk(a);
    SyncOk(b);
    for (int i = 0; i < 15; ++i) fs::remove(fs::path(a.root) / NumberedPath(i));
    Put(a.root, "new.txt", "travels anyway", kT1);

    const RunResult held = RunOnce(a);
    EXPECT_EQ(held.exitCode, 1) << held.output;
    EXPECT_TRUE(Says(held, "15 files would be deleted on the server")) << held.output;
    EXPECT_TRUE(Says(held, "--confirm-deletions \"" + kProject + "\"")) << held.output;
    EXPECT_EQ(Count(ServerRoot()), 21u);  // nothing deleted, the new file uploaded
    // Held again: the lists were kept, so the next session finds the same deletions.
    EXPECT_EQ(RunOnce(a).exitCode, 1);
    EXPECT_EQ(Count(ServerRoot()), 21u);

    const RunResult confirmed = RunOnce(a, false, Confirm("--confirm-deletions"));
    EXPECT_EQ(confirmed.exitCode, 0) << confirmed.output;
    EXPECT_EQ(Count(ServerRoot()), 6u);
    SyncOk(a);  // in step: nothing left to hold

    // The other client meets the same deletion from the server's side, and is guarded the same way.
    const RunResult heldOnB = RunOnce(b);
    EXPECT_EQ(heldOnB.exitCode, 1) << heldOnB.output;
    EXPECT_TRUE(Says(heldOnB, "15 files would be deleted in the project folder")) << heldOnB.output;
    EXPECT_EQ(Count(b.root), 21u);
    EXPECT_EQ(RunOnce(b, false, Confirm("--confirm-deletions")).exitCode, 0);
    ExpectSameTrees(ReadTree(ServerRoot()));
    EXPECT_EQ(Count(b.root), 6u);
}

TEST_F(DeletionGuardTest, AnEmptiedRootEmptiesTheServerOnlyOnceConfirmed) {
    StartServer();
    PutFiles(a.root, 0, 3);
    SyncOk(a);
    fs::remove_all(a.root);
    fs::create_directories(a.root);
    const RunResult held = RunOnce(a);
    EXPECT_EQ(held.exitCode, 1) << held.output;
    EXPECT_TRUE(Says(held, "--confirm-empty \"" + kProject + "\"")) << held.output;
    EXPECT_EQ(Count(ServerRoot()), 3u);

    const RunResult confirmed = RunOnce(a, false, Confirm("--confirm-empty"));
    EXPECT_EQ(confirmed.exitCode, 0) << confirmed.output;
    EXPECT_EQ(Count(ServerRoot()), 0u);
    SyncOk(a);
}

TEST_F(DeletionGuardTest, AConfirmationOfAProjectThatIsNotConfiguredIsRefused) {
    StartServer();
    const RunResult r = RunOnce(a, false, {"--confirm-deletions", "NoSuchProject"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

}  // namespace
}  // namespace quillet::integration
