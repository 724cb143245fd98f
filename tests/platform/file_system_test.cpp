#include "platform/file_system.h"

#include "platform/file.h"
#include "platform/random.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::platform {
namespace {

TEST(FileSystemTest, RenameNoReplaceRefusesAnExistingTarget) {
    test::TempFolder dir;
    std::string a = dir.Write("a", "A"), b = dir.Write("b", "B");
    EXPECT_FALSE(RenameNoReplace(a, b));
    EXPECT_EQ(test::TempFolder::Read(b), "B");
    EXPECT_TRUE(RenameNoReplace(a, dir / "c"));
    EXPECT_FALSE(Exists(a));
}

TEST(FileSystemTest, CopyWithFailIfExistsKeepsTheTarget) {
    test::TempFolder dir;
    std::string a = dir.Write("a", "new"), b = dir.Write("b", "old");
    EXPECT_FALSE(CopyFile(a, b, true));
    EXPECT_EQ(test::TempFolder::Read(b), "old");
    EXPECT_TRUE(CopyFile(a, b, false));
    EXPECT_EQ(test::TempFolder::Read(b), "new");
}

TEST(FileSystemTest, ModifiedTimeRoundTripsToTheNanosecond) {
    test::TempFolder dir;
    std::string a = dir.Write("a", "x");
    const std::int64_t when = 1700000000LL * 1000000000LL + 123456700;
    ASSERT_TRUE(SetModifiedTime(a, when));
    EXPECT_EQ(StatusOf(a)->modifiedUnixNanos, when);
}

TEST(FileSystemTest, SymbolicLinksAreReportedNotFollowed) {
    test::TempFolder dir;
    ASSERT_TRUE(MakeFolder(dir / "target"));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    auto s = StatusOf(dir / "link");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isSymlink);
    EXPECT_FALSE(s->isFolder);
    // Removing a tree that holds a link to a folder removes the link only.
    dir.Write("target/keep", "k");
    ASSERT_TRUE(MakeFolder(dir / "tree"));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "tree/link").c_str()), 0);
    EXPECT_TRUE(RemoveTree(dir / "tree"));
    EXPECT_TRUE(Exists(dir / "target/keep"));
}

TEST(FileSystemTest, LockedForWritingWhileAnotherHolderHasTheLock) {
    test::TempFolder dir;
    std::string a = dir.Write("a", "x");
    EXPECT_FALSE(IsLockedForWriting(a));
    EXPECT_FALSE(IsLockedForWriting(dir / "missing"));
    File holder;
    ASSERT_TRUE(holder.Open(a, FileMode::ReadWrite));
    ASSERT_TRUE(holder.TryLockExclusive());
    EXPECT_TRUE(IsLockedForWriting(a));
    holder.Close();
    EXPECT_FALSE(IsLockedForWriting(a));
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    EXPECT_TRUE(IsLockedForWriting(a));
}

TEST(FileSystemTest, LockedForWritingWhileAWriterHoldsItOpenWithoutALock) {
    test::TempFolder dir;
    const std::string a = dir.Write("a", "half");
    {
        File writer;
        ASSERT_TRUE(writer.Open(a, FileMode::ReadWrite));  // as an editor that never locks
        EXPECT_TRUE(IsLockedForWriting(a));
    }
    EXPECT_FALSE(IsLockedForWriting(a));
    {
        File reader;
        ASSERT_TRUE(reader.Open(a, FileMode::ReadShared));  // readers do not hold it back
        EXPECT_FALSE(IsLockedForWriting(a));
    }
}

TEST(FileSystemTest, ListFolderOmitsDotEntries) {
    test::TempFolder dir;
    dir.Write("one", "1");
    dir.Write(".hidden", "2");
    auto names = ListFolder(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "one"}));
    EXPECT_TRUE(ListFolder(dir / "missing").empty());
}

TEST(RandomTest, FillsDistinctBuffers) {
    std::array<std::uint8_t, 32> a{}, b{};
    FillRandom(a.data(), a.size());
    FillRandom(b.data(), b.size());
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quillet::platform

namespace quillet::platform {
namespace {

TEST(FileTest, AFifoAtThePathIsNoFileAndNeverBlocksTheOpen) {
    test::TempFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    File f;
    EXPECT_FALSE(f.Open(fifo, FileMode::ReadShared));  // would block for a writer without O_NONBLOCK
    EXPECT_FALSE(f.Open(fifo, FileMode::CreateWrite));
    auto status = StatusOf(fifo);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->isRegular);
    EXPECT_TRUE(StatusOf(dir.Write("plain", "x"))->isRegular);
}

}  // namespace
}  // namespace quillet::platform
