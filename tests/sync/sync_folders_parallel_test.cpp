#include "sync_folders_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::sync::test {
namespace {

namespace fs = std::filesystem;
using protocol::test::NoiseText;

class SyncFoldersParallelTest : public SyncFoldersFixture {};

TEST_F(SyncFoldersParallelTest, ThreeLargeDownloadsShareTheTwoSlotsByteExact) {
    PutServer("Big/one.bin", NoiseText(300000, 1), 10);
    PutServer("Big/two.bin", NoiseText(250000, 2), 11);
    PutServer("Big/three.bin", NoiseText(200000, 3), 12);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.transfers, 3);
    EXPECT_FALSE(slots.AnyBusy());
    EXPECT_TRUE(window.Logged("Opening parallel connection for file transfer, slot 0"));
    EXPECT_TRUE(window.Logged("Opening parallel connection for file transfer, slot 1"));
    EXPECT_EQ(window.CountLogged("Closing parallel connection for file transfer, slot"), 3);
    ExpectTreesEqual();
}

TEST_F(SyncFoldersParallelTest, FilesAroundTheInlineLimitArriveByteExactBothWays) {
    PutLocal("up-inline.bin", NoiseText(32767, 4), 10);
    PutLocal("Up/up-parallel.bin", NoiseText(32768, 5), 11);
    PutServer("down-inline.bin", NoiseText(32767, 6), 12);
    PutServer("Down/down-parallel.bin", NoiseText(100001, 7), 13);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.transfers, 4);
    // Only the two files above the limit took a slot.
    EXPECT_EQ(window.CountLogged("Opening parallel connection for file transfer, slot"), 2);
    ExpectTreesEqual();
}

TEST_F(SyncFoldersParallelTest, ASlotThatCannotLogInFiveTimesStopsTheComparison) {
    PutServer("Big/one.bin", NoiseText(50000, 8), 10);
    PutServer("Big/two.bin", NoiseText(50000, 9), 11);
    PutServer("small.txt", "small", 12);
    WriteLists();
    project.SetUserPassword("wrong");  // the project's own session stays logged in
    const SyncFoldersResult r = Run();
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(r.mustStop);
    EXPECT_TRUE(slots.transferAbort.load());
    EXPECT_FALSE(LocalExists("Big/one.bin"));
    EXPECT_FALSE(slots.AnyBusy());
}

TEST_F(SyncFoldersParallelTest, TheTransferLimitStopsThePassesAndTheNextSessionGoesOn) {
    constexpr int kFiles = kTransferLimit + 12;
    for (int i = 0; i < kFiles; ++i) PutServer("Many/f" + std::to_string(i) + ".txt", "file " + std::to_string(i), i);
    SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_TRUE(r.moreToDo);
    EXPECT_EQ(r.transfers, kTransferLimit);
    EXPECT_EQ(Tree(clientRoot.Path()).size(), static_cast<std::size_t>(kTransferLimit));
    EXPECT_FALSE(fs::exists(paths.previousLocalScan));  // not rotated

    // The next session starts its count anew and picks up where the hashes still differ.
    r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_FALSE(r.moreToDo);
    EXPECT_EQ(r.transfers, kFiles - kTransferLimit);
    ExpectTreesEqual();
}

}  // namespace
}  // namespace quillet::sync::test
