// The client's trash: where a deleted or replaced file goes, and when it is purged.

#include "client/sync/local_trash.h"

#include "client/sync/local_clock.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;
using quillet::test::TempFolder;

class SettableClock final : public LocalClock {
public:
    [[nodiscard]] platform::LocalTime Now() const override { return now; }
    platform::LocalTime now{2024, 3, 1, 9, 30, 5};
};

class LocalTrashTest : public ::testing::Test {
protected:
    std::string Put(const std::string& relative, const std::string& bytes) {
        const fs::path p = fs::path(root.Path()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Day(const std::string& day) const { return base / ("Trash/Office/" + day); }

    TempFolder base, root;
    SettableClock clock;
    LocalTrash trash{base.Path(), "Office", clock};
};

TEST_F(LocalTrashTest, ADeletedFileKeepsItsPathBelowTheDayAndASecondOneOfTheDayGetsTheTime) {
    ASSERT_TRUE(trash.MoveIn(Put("a/b/note.txt", "first"), "a\\b", "note.txt"));
    EXPECT_FALSE(fs::exists(root / "a/b/note.txt"));
    EXPECT_EQ(TempFolder::Read(Day("2024-03-01") + "/a/b/note.txt"), "first");
    ASSERT_TRUE(trash.MoveIn(Put("a/b/note.txt", "second"), "a\\b", "note.txt"));
    EXPECT_EQ(TempFolder::Read(Day("2024-03-01") + "/a/b/note.txt.093005"), "second");
    ASSERT_TRUE(trash.MoveIn(Put("top.txt", "top"), "RootFolder", "top.txt"));
    EXPECT_EQ(TempFolder::Read(Day("2024-03-01") + "/top.txt"), "top");
}

TEST_F(LocalTrashTest, AReplacedVersionIsASecondNameOfTheSameFile) {
    const std::string path = Put("doc.txt", "old version");
    ASSERT_TRUE(trash.KeepCopy(path, "RootFolder", "doc.txt"));
    const std::string kept = Day("2024-03-01") + "/doc.txt";
    EXPECT_EQ(fs::equivalent(path, kept), true);
    // The download then renames the new version over the name; the kept one stays.
    const std::string fresh = Put("fresh.tmp", "new version");
    ASSERT_TRUE(platform::RenameReplace(fresh, path));
    EXPECT_EQ(TempFolder::Read(kept), "old version");
    EXPECT_EQ(TempFolder::Read(path), "new version");
}

TEST_F(LocalTrashTest, DaysArePurgedOnlyOnceOlderThanTheSetting) {
    struct Case {
        platform::LocalTime today;
        bool kept;
    } cases[] = {
        {{2024, 3, 31, 12, 0, 0}, true},   // 30 days later
        {{2024, 4, 1, 0, 0, 1}, false},    // 31 days later
    };
    for (const Case& k : cases) {
        clock.now = {2024, 3, 1, 9, 30, 5};
        ASSERT_TRUE(trash.MoveIn(Put("gone.txt", "x"), "RootFolder", "gone.txt"));
        fs::create_directories(base / "Trash/Office/not-a-day");
        clock.now = k.today;
        trash.Purge(30);
        EXPECT_EQ(fs::exists(Day("2024-03-01")), k.kept);
        EXPECT_TRUE(fs::exists(base / "Trash/Office/not-a-day"));
        fs::remove_all(Day("2024-03-01"));
    }
}

TEST_F(LocalTrashTest, AProjectNameThatCannotBeAFolderHasNoTrashAndKeepsTheFile) {
    LocalTrash none(base.Path(), "../escape", clock);
    const std::string path = Put("keep.txt", "stays");
    EXPECT_FALSE(none.MoveIn(path, "RootFolder", "keep.txt"));
    EXPECT_FALSE(none.KeepCopy(path, "RootFolder", "keep.txt"));
    EXPECT_EQ(TempFolder::Read(path), "stays");
}

}  // namespace
}  // namespace quillet::sync
