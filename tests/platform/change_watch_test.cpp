// The change watch on a real folder tree.

#include "platform/change_watch.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace quillet::platform {
namespace {

namespace fs = std::filesystem;

// Long enough for the kernel to deliver, short enough that a missing change fails quickly.
constexpr int kWaitMs = 2000;
constexpr int kQuietMs = 200;

bool HiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// Wine's ReadDirectoryChangesW reports nothing two folders below the watched one, and does not
// end a watch whose folder is removed; Windows does both.
constexpr const char* kWineWatchesShallow = "wine reports no changes two folders deep";

class ChangeWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "deep/er");
        watch = ChangeWatch::Create(HiddenName);
        ASSERT_TRUE(watch);
        ASSERT_TRUE(watch->WatchTree(root.Path()));
    }
    // Drains what the set-up or an earlier step left.
    void Quiet() {
        for (int i = 0; i < 50 && watch->Wait(kQuietMs) != ChangeWait::Timeout; ++i) {
        }
    }
    quillet::test::TempFolder root;
    std::unique_ptr<ChangeWatch> watch;
};

TEST_F(ChangeWatchTest, EveryKindOfChangeAnywhereInTheTreeCounts) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool deep = false;  // two folders below the root or more
    };
    const Case cases[] = {
        {"a new file in the root", [&] { root.Write("new.txt", "x"); }},
        {"a file written deep down", [&] { root.Write("deep/er/file.txt", "y"); }, true},
        {"a file's time set", [&] { (void)SetModifiedTime(root / "new.txt", 1700000000LL * 1000000000); }},
        {"a file renamed", [&] { fs::rename(root / "new.txt", root / "renamed.txt"); }},
        {"a file removed", [&] { fs::remove(root / "renamed.txt"); }},
        {"a folder made", [&] { fs::create_directory(root / "made"); }},
        {"a file in the folder made after the watch began", [&] { root.Write("made/late.txt", "z"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.deep && quillet::test::UnderWine()) continue;  // kWineWatchesShallow
        Quiet();
        c.change();
        EXPECT_EQ(watch->Wait(kWaitMs), ChangeWait::Changed);
    }
}

TEST_F(ChangeWatchTest, NamesPassedOverDoNotCount) {
    Quiet();
    root.Write(".swap", "editor");
    root.Write("deep/.hidden", "editor");
    EXPECT_EQ(watch->Wait(kQuietMs * 2), ChangeWait::Timeout);
}

TEST_F(ChangeWatchTest, AFolderMovedInIsWatchedWithItsSubfolders) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << kWineWatchesShallow;
    quillet::test::TempFolder outside;
    fs::create_directories(outside / "moved/inner");
    fs::rename(outside / "moved", root / "moved");
    EXPECT_EQ(watch->Wait(kWaitMs), ChangeWait::Changed);
    Quiet();
    root.Write("moved/inner/file.txt", "x");
    EXPECT_EQ(watch->Wait(kWaitMs), ChangeWait::Changed);
}

// A move within the tree gives the moved folder's watch its new path: a folder made in it later
// is watched too.
TEST_F(ChangeWatchTest, AFolderMadeInsideAFolderMovedWithinTheTreeIsWatched) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << kWineWatchesShallow;
    fs::rename(root / "deep", root / "moved");
    fs::create_directory(root / "moved/made");
    Quiet();
    root.Write("moved/made/file.txt", "x");
    EXPECT_EQ(watch->Wait(kWaitMs), ChangeWait::Changed);
}

// What the waits saw, folder by folder: files in known folders and folders made or removed name
// those folders; a folder moved is beyond what single folders tell.
TEST_F(ChangeWatchTest, TheChangesTakenNameTheFoldersOrSayThatOnlyAWalkTells) {
    const std::string top = root.Path(), deep = root / "deep/er";
    fs::create_directories(root / "old");
    Quiet();
    (void)watch->TakeChanges();
    const struct {
        const char* what;
        std::function<void()> change;
        std::set<std::string> folders;
        bool beyondFiles;
    } cases[] = {
        {"a file written deep down", [&] { root.Write("deep/er/f.txt", "x"); }, {deep}, false},
        {"files in two folders", [&] { root.Write("a.txt", "a"); fs::remove(root / "deep/er/f.txt"); }, {top, deep}, false},
        {"a hidden file", [&] { root.Write("deep/.swap", "x"); }, {}, false},
        {"folders made with a file", [&] { fs::create_directories(root / "n1/n2"); root.Write("n1/n2/n.txt", "n"); },
         {root / "n1", root / "n1/n2"}, false},
        {"a folder removed", [&] { fs::remove_all(root / "old"); }, {root / "old"}, false},
        {"a folder moved", [&] { fs::rename(root / "n1", root / "m1"); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two reach two folders down (kWineWatchesShallow).
        if (quillet::test::UnderWine() && &c - cases < 2) continue;
        c.change();
        for (int i = 0; i < 50 && watch->Wait(kQuietMs) != ChangeWait::Timeout; ++i) {
        }
        const ChangeSet seen = watch->TakeChanges();
        EXPECT_EQ(seen.beyondFiles, c.beyondFiles);
        if (!c.beyondFiles) {
            EXPECT_EQ(seen.folders, c.folders);
        }
        EXPECT_TRUE(watch->TakeChanges().folders.empty());
    }
}

TEST_F(ChangeWatchTest, InterruptEndsAWaitWithoutLimitFromAnotherThread) {
    Quiet();
    std::thread other([&] { watch->Interrupt(); });
    EXPECT_EQ(watch->Wait(-1), ChangeWait::Interrupted);
    other.join();
}

TEST_F(ChangeWatchTest, ARemovedRootIsReportedAndCanBeWatchedAgain) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "wine does not end a watch whose folder is removed";
    Quiet();
    const std::string path = root.Path();
    fs::remove_all(path);
    ChangeWait result = ChangeWait::Changed;
    for (int i = 0; i < 10 && result == ChangeWait::Changed; ++i) result = watch->Wait(kWaitMs);
    EXPECT_EQ(result, ChangeWait::RootGone);
    EXPECT_FALSE(watch->WatchTree(path));
    fs::create_directories(path);
    ASSERT_TRUE(watch->WatchTree(path));
    root.Write("back.txt", "x");
    EXPECT_EQ(watch->Wait(kWaitMs), ChangeWait::Changed);
}

}  // namespace
}  // namespace quillet::platform
