#include "shared/file_neu.h"

#include "platform/file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FileNeuTest, ANeverOpenedObjectFailsQuietly) {
    CFileNeu f;
    char buffer[4];
    EXPECT_EQ(f.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_FALSE(f.WriteText("x"));
    EXPECT_EQ(f.GetLength(), -1);
    f.SeekToEnd();
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

TEST(FileNeuTest, WriteLineEndsWithCarriageReturnLineFeed) {
    test::TempFolder dir;
    CFileNeu f;
    ASSERT_TRUE(f.Open(dir / "log.txt", CFileNeu::OpenFlags::CreateWrite));
    EXPECT_TRUE(f.WriteLine("Grüße"));
    EXPECT_TRUE(f.WriteText("end"));
    EXPECT_EQ(f.GetLength(), 12);
    f.Close();
    EXPECT_EQ(f.GetLength(), -1);
    EXPECT_EQ(test::TempFolder::Read(dir / "log.txt"), "Grüße\r\nend");
}

TEST(FileNeuTest, AppendKeepsWhatWasThere) {
    test::TempFolder dir;
    std::string path = dir.Write("a", "one");
    CFileNeu f;
    ASSERT_TRUE(f.Open(path, CFileNeu::OpenFlags::Append));
    EXPECT_TRUE(f.WriteText("two"));
    f.Close();
    EXPECT_EQ(test::TempFolder::Read(path), "onetwo");
}

TEST(FileNeuTest, OpenOfAMissingFileOrAFolderFails) {
    test::TempFolder dir;
    CFileNeu f;
    EXPECT_FALSE(f.Open(dir / "missing", CFileNeu::OpenFlags::ReadShared));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Open(dir.Path(), CFileNeu::OpenFlags::ReadShared));
    EXPECT_FALSE(f.Open(dir / "no/such/folder/file", CFileNeu::OpenFlags::CreateWrite));
}

TEST(FileNeuTest, LengthOfPathsAndExistence) {
    test::TempFolder dir;
    std::string path = dir.Write("five", "12345");
    EXPECT_EQ(CFileNeu::GetFileLength(path), 5);
    EXPECT_EQ(CFileNeu::GetFileLength(dir / "missing"), -1);
    EXPECT_TRUE(CFileNeu::FileExists(path));
    EXPECT_TRUE(CFileNeu::PathExists(dir.Path()));
    EXPECT_FALSE(CFileNeu::FileExists(dir / "missing"));
}

TEST(FileNeuTest, ParentFolderCases) {
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {
        {"/Dir/File.txt", "/Dir"}, {"/a/b/c", "/a/b"}, {"File.txt", ""},
        {"/File.txt", ""}, {"", ""}, {"a/b", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileNeu::ParentFolder(c.path), c.parent) << c.path;
}

TEST(FileNeuTest, CreateFolderPathMakesEveryMissingLevel) {
    test::TempFolder dir;
    std::string deep = dir / "one/two/three";
    EXPECT_TRUE(CFileNeu::CreateFolderPath(deep));
    EXPECT_TRUE(CFileNeu::PathExists(deep));
    // A file in the way: still true, and the caller finds no folder.
    std::string blocked = dir.Write("file", "x") + "/sub";
    EXPECT_TRUE(CFileNeu::CreateFolderPath(blocked));
    EXPECT_FALSE(CFileNeu::PathExists(blocked));
}

TEST(FileNeuTest, IsFileLockedWhileAnotherHolderLocksIt) {
    test::TempFolder dir;
    std::string path = dir.Write("a", "x");
    EXPECT_FALSE(CFileNeu::IsFileLocked(path));
    EXPECT_FALSE(CFileNeu::IsFileLocked(dir / "missing"));
    platform::File holder;
    ASSERT_TRUE(holder.Open(path, platform::FileMode::ReadWrite));
    ASSERT_TRUE(holder.TryLockExclusive());
    EXPECT_TRUE(CFileNeu::IsFileLocked(path));
}

TEST(FileNeuTest, CopyAndMoveFollowTheirTargetRules) {
    test::TempFolder dir;
    std::string source = dir.Write("source", "new");
    std::string target = dir.Write("target", "old");
    EXPECT_TRUE(CFileNeu::CopyFileTo(source, target, CFileNeu::CopyTarget::DeleteFirst));
    EXPECT_EQ(test::TempFolder::Read(target), "new");
    dir.Write("target", "old");
    EXPECT_TRUE(CFileNeu::CopyFileTo(source, target, CFileNeu::CopyTarget::Overwrite));
    EXPECT_EQ(test::TempFolder::Read(target), "new");
    EXPECT_FALSE(CFileNeu::CopyFileTo(dir / "missing", target, CFileNeu::CopyTarget::Overwrite));

    EXPECT_FALSE(CFileNeu::MoveFileTo(source, target));  // target exists
    EXPECT_TRUE(CFileNeu::MoveFileTo(source, dir / "moved"));
    EXPECT_FALSE(CFileNeu::FileExists(source));
    EXPECT_FALSE(CFileNeu::MoveFileTo(dir / "missing", dir / "elsewhere"));

    EXPECT_TRUE(CFileNeu::DeleteFileAt(dir / "moved"));
    EXPECT_FALSE(CFileNeu::FileExists(dir / "moved"));
}

}  // namespace
}  // namespace quillet
