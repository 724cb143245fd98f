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

// A second file system beside the test's temporary folder: /dev/shm is a tmpfs on Linux.
class CrossFileSystemFolder {
public:
    CrossFileSystemFolder() {
#ifndef _WIN32
        std::string pattern = "/dev/shm/quillet-test-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
#endif
    }
    ~CrossFileSystemFolder() {
        if (!path_.empty()) (void)RemoveTree(path_);
    }
    CrossFileSystemFolder(const CrossFileSystemFolder&) = delete;
    CrossFileSystemFolder& operator=(const CrossFileSystemFolder&) = delete;
    // true when the folder lies on another file system than other.
    [[nodiscard]] bool ApartFrom(const std::string& other) const {
        struct stat a {}, b {};
        return !path_.empty() && ::stat(path_.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    }
    [[nodiscard]] std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct CrossMove {
    const char* what;
    bool replace;       // RenameReplace rather than RenameNoReplace
    bool targetExists;  // a file stands at the target before the move
    bool moved;         // expected result
};

TEST(FileSystemTest, MovesAcrossFileSystemsCopySyncAndRenameInTheTargetFolder) {
    test::TempFolder local;
    CrossFileSystemFolder other;
    if (!other.ApartFrom(local.Path())) GTEST_SKIP() << "no second file system at /dev/shm";
    const CrossMove cases[] = {
        {"no-replace to a free name", false, false, true},
        {"no-replace onto a file", false, true, false},
        {"replace to a free name", true, false, true},
        {"replace onto a file", true, true, true},
    };
    const std::int64_t when = 1700000000LL * 1000000000LL + 500;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const bool outward : {true, false}) {
            const std::string from = outward ? local.Write("from", "new bytes") : other / "from";
            const std::string to = outward ? other / "to" : local / "to";
            if (!outward) {
                File f;
                ASSERT_TRUE(f.Open(from, FileMode::CreateWrite));
                ASSERT_TRUE(f.Write("new bytes", 9));
            }
            ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
            ASSERT_TRUE(SetModifiedTime(from, when));
            if (k.targetExists) {
                File f;
                ASSERT_TRUE(f.Open(to, FileMode::CreateWrite));
                ASSERT_TRUE(f.Write("old", 3));
            }
            const bool moved = k.replace ? RenameReplace(from, to) : RenameNoReplace(from, to);
            EXPECT_EQ(moved, k.moved);
            EXPECT_EQ(Exists(from), !k.moved);
            EXPECT_EQ(test::TempFolder::Read(to), k.moved ? "new bytes" : "old");
            if (k.moved) {
                EXPECT_EQ(StatusOf(to)->modifiedUnixNanos, when);
                struct stat st {};
                ASSERT_EQ(::stat(to.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            // Nothing of the copy is left beside the target under another name.
            const std::string folder = to.substr(0, to.rfind('/'));
            EXPECT_EQ(ListFolder(folder).size(), 1u);
            (void)RemoveFile(from);
            (void)RemoveFile(to);
        }
    }
}

TEST(FileSystemTest, HardLinkGivesASecondNameAndRefusesAnExistingOne) {
    test::TempFolder dir;
    const std::string a = dir.Write("a", "A"), b = dir.Write("b", "B");
    EXPECT_FALSE(HardLink(a, b));
    EXPECT_EQ(test::TempFolder::Read(b), "B");
    ASSERT_TRUE(HardLink(a, dir / "c"));
    EXPECT_TRUE(RemoveFile(a));
    EXPECT_EQ(test::TempFolder::Read(dir / "c"), "A");
}

TEST(FileSystemTest, CopyWithFailIfExistsKeepsTheTarget) {
    test::TempFolder dir;
    std::string a = dir.Write("a", "new"), b = dir.Write("b", "old");
    EXPECT_FALSE(CopyFile(a, b, IfTargetExists::Fail));
    EXPECT_EQ(test::TempFolder::Read(b), "old");
    EXPECT_TRUE(CopyFile(a, b, IfTargetExists::Replace));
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
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#else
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
#endif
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

TEST(FileSystemTest, UnreadableOnlyWhenThePermissionsRefuseReading) {
    test::TempFolder dir;
    const std::string a = dir.Write("a", "x");
    EXPECT_FALSE(IsUnreadable(a));
    EXPECT_FALSE(IsUnreadable(dir / "missing"));
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    EXPECT_FALSE(IsUnreadable(a)) << "read-only is locked, not unreadable";
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no write-only mode bits: reading is refused by access lists";
#else
    ASSERT_EQ(::chmod(a.c_str(), 0200), 0);
    if (::geteuid() == 0) GTEST_SKIP() << "this user reads files without permission (root)";
    EXPECT_TRUE(IsUnreadable(a));
    EXPECT_TRUE(IsLockedForWriting(a)) << "what cannot be read is not sent either";
#endif
}

// The one look a sender takes answers as the three separate looks do, in every state a file
// can be in when it is queued.
TEST(FileSystemTest, TheSendProbeAnswersAsTheSeparateLooks) {
    test::TempFolder dir;
    const std::string a = dir.Write("a", "twelve bytes");
    ASSERT_TRUE(MakeFolder(dir / "folder"));
    File holder;
    const auto expectSame = [](const std::string& path, const char* what) {
        const SendProbe probe = ProbeForSending(path);
        EXPECT_EQ(probe.locked, IsLockedForWriting(path)) << what;
        EXPECT_EQ(probe.unreadable, IsUnreadable(path)) << what;
        EXPECT_EQ(probe.length, FileLength(path)) << what;
    };
    expectSame(a, "a plain file");
    EXPECT_EQ(ProbeForSending(a).length, 12);
    EXPECT_FALSE(ProbeForSending(a).locked);
    expectSame(dir / "missing", "a missing file");
    expectSame(dir / "folder", "a folder");
    ASSERT_TRUE(holder.Open(a, FileMode::ReadWrite));
    ASSERT_TRUE(holder.TryLockExclusive());
    expectSame(a, "a file another holder has locked");
    EXPECT_TRUE(ProbeForSending(a).locked);
    holder.Close();
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    expectSame(a, "a read-only file");
    EXPECT_TRUE(ProbeForSending(a).locked);
#ifndef _WIN32
    ASSERT_EQ(::symlink(a.c_str(), (dir / "link").c_str()), 0);
    expectSame(dir / "link", "a symbolic link");
    ASSERT_EQ(::chmod(a.c_str(), 0200), 0);
    expectSame(a, "a file that may not be read");
#endif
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

TEST(FileSystemTest, MakeFolderPathMakesEveryMissingLevelAndSaysWhetherTheFolderIsThere) {
    test::TempFolder dir;
    const std::string deep = dir / "one/two/three";
    EXPECT_TRUE(MakeFolderPath(deep));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_TRUE(MakeFolderPath(deep));  // already there
    const std::string blocked = dir.Write("file", "x") + "/sub";
    EXPECT_FALSE(MakeFolderPath(blocked));
    EXPECT_FALSE(Exists(blocked));
    EXPECT_FALSE(MakeFolderPath(""));
}

TEST(FileSystemTest, FileLengthIsTheByteCountOrMinusOne) {
    test::TempFolder dir;
    EXPECT_EQ(FileLength(dir.Write("five", "12345")), 5);
    EXPECT_EQ(FileLength(dir.Write("empty", "")), 0);
    EXPECT_EQ(FileLength(dir / "missing"), -1);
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
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    File f;
    EXPECT_FALSE(f.Open(fifo, FileMode::ReadShared));  // would block for a writer without O_NONBLOCK
    EXPECT_FALSE(f.Open(fifo, FileMode::CreateWrite));
    auto status = StatusOf(fifo);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->isRegular);
    EXPECT_TRUE(StatusOf(dir.Write("plain", "x"))->isRegular);
#endif
}

// Only a full file system may be named as the cause: a write refused for another reason is not one.
TEST(FileSystemTest, AWriteRefusedForAnotherCauseIsNotTakenForAFullDisc) {
    test::TempFolder dir;
    const std::string path = dir.Write("read-only", "x");
    File file;
    ASSERT_TRUE(file.Open(path, FileMode::ReadShared));
    EXPECT_FALSE(file.Write("y", 1));
    EXPECT_FALSE(file.FoundNoSpace());
    File missing;
    EXPECT_FALSE(missing.Open(dir.Path() + "/no-such-folder/file", FileMode::CreateWrite));
    EXPECT_FALSE(missing.FoundNoSpace());
}

}  // namespace
}  // namespace quillet::platform
