#include "platform/folder_watch.h"

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace quillet::platform {
namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct ChangeCase {
    const char* what;
    std::function<void(const std::string& root)> change;
};

// Every kind of change a sync cares about, at the top and deep below, shows as a new
// generation; looking again without a change does not.
TEST(FolderWatchTest, EveryChangeBelowTheRootRaisesTheGeneration) {
    const ChangeCase cases[] = {
        {"new file", [](const std::string& r) { Put(r + "/new.txt", "x"); }},
        {"file rewritten", [](const std::string& r) { Put(r + "/a.txt", "other"); }},
        {"file time", [](const std::string& r) { ASSERT_TRUE(SetModifiedTime(r + "/a.txt", 1700000000LL * 1000000000LL)); }},
        {"file deleted", [](const std::string& r) { fs::remove(r + "/a.txt"); }},
        {"file renamed", [](const std::string& r) { fs::rename(r + "/a.txt", r + "/b.txt"); }},
        {"deep file", [](const std::string& r) { Put(r + "/one/two/deep.txt", "d"); }},
        {"folder deleted", [](const std::string& r) { fs::remove_all(r + "/one/two"); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder dir;
        Put(dir / "a.txt", "alpha");
        Put(dir / "one/two/b.txt", "beta");
        FolderWatch watch(dir.Path());
        ASSERT_TRUE(watch.Reliable());
        const std::uint64_t start = watch.Generation();
        EXPECT_EQ(watch.Generation(), start);
        c.change(dir.Path());
        const std::uint64_t after = watch.Generation();
        EXPECT_GT(after, start);
        EXPECT_EQ(watch.Generation(), after);
        EXPECT_TRUE(watch.Reliable());
    }
}

TEST(FolderWatchTest, AFileInAFolderMadeAfterTheWatchBeganIsSeen) {
    test::TempFolder dir;
    FolderWatch watch(dir.Path());
    fs::create_directories(dir / "later/inner");
    const std::uint64_t made = watch.Generation();
    Put(dir / "later/inner/file.txt", "x");
    EXPECT_GT(watch.Generation(), made);
}

// After a folder moved, a file in a folder made inside it later must still count as a change,
// or the watch must own that it lost track.
TEST(FolderWatchTest, AFileBelowAMovedFolderIsSeenOrTheWatchLosesTrack) {
    test::TempFolder dir;
    fs::create_directories(dir / "a");
    FolderWatch watch(dir.Path());
    fs::rename(dir / "a", dir / "b");
    fs::create_directories(dir / "b/c");
    const std::uint64_t made = watch.Generation();
    Put(dir / "b/c/file.txt", "x");
    EXPECT_TRUE(watch.Generation() > made || !watch.Reliable());
}

TEST(FolderWatchTest, ARootThatGoesOrNeverWasLeavesTheWatchUnreliable) {
    test::TempFolder dir;
    {
        FolderWatch missing(dir / "absent");
        EXPECT_FALSE(missing.Reliable());
    }
    fs::create_directories(dir / "root");
    FolderWatch watch(dir / "root");
    ASSERT_TRUE(watch.Reliable());
    fs::remove_all(dir / "root");
    (void)watch.Generation();
    EXPECT_FALSE(watch.Reliable());
}

}  // namespace
}  // namespace quillet::platform
