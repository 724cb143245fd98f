#include "scan/list_time.h"
#include "client/sync/local_files.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;

class LocalFilesTest : public ::testing::Test {
protected:
    std::string Put(const std::string& relative, const std::string& content = "data") {
        const fs::path p = fs::path(root.Path()) / relative;
        fs::create_directories(p.parent_path());
        return root.Write(relative, content);
    }
    bool Exists(const std::string& relative) const { return fs::exists(fs::path(root.Path()) / relative); }
    quillet::test::TempFolder root;
};

TEST_F(LocalFilesTest, PathsOfUnsafeNamesAreRefused) {
    const std::pair<const char*, const char*> refused[] = {
        {"..", "x"}, {"A\\..\\..", "x"}, {"\\A", "x"}, {"A\\", "x"}, {"C:", "x"}, {"RootFolder", ".."},
        {"RootFolder", "a/b"}, {"RootFolder", "a\\b"}, {"A\x01", "x"}, {"RootFolder", ""},
    };
    for (const auto& [folder, name] : refused) {
        SCOPED_TRACE(std::string(folder) + " / " + name);
        EXPECT_FALSE(LocalFilePath(root.Path(), folder, name));
        if (std::string(folder) != "RootFolder") {
            EXPECT_FALSE(MakeFolderPath(root.Path(), folder));
        }
    }
    EXPECT_EQ(LocalFilePath(root.Path(), "RootFolder", "a.txt"), root.Path() + "/a.txt");
    EXPECT_EQ(LocalFilePath(root.Path(), "A\\B", "a.txt"), root.Path() + "/A/B/a.txt");
    EXPECT_EQ(std::vector<std::string>(), platform::ListFolder(root.Path()));
}

TEST_F(LocalFilesTest, MakingAFolderPathCreatesEveryMissingComponent) {
    Put("A/keep.txt");
    ASSERT_TRUE(MakeFolderPath(root.Path(), "A\\B\\C"));
    EXPECT_TRUE(fs::is_directory(root / "A/B/C"));
    EXPECT_TRUE(MakeFolderPath(root.Path(), "A\\B\\C"));
    Put("F/file");
    EXPECT_FALSE(MakeFolderPath(root.Path(), "F\\file\\below"));
}

TEST_F(LocalFilesTest, DeletingTheLastFileRemovesEmptiedFoldersButNeverTheRoot) {
    Put("A/B/last.txt");
    Put("top.txt");
    EXPECT_TRUE(DeleteLocalFile(root.Path(), "A\\B", "last.txt"));
    EXPECT_FALSE(Exists("A"));
    EXPECT_TRUE(Exists("top.txt"));
    EXPECT_TRUE(DeleteLocalFile(root.Path(), "RootFolder", "top.txt"));
    EXPECT_TRUE(fs::is_directory(root.Path()));
}

TEST_F(LocalFilesTest, CleanUpStopsAtFoldersThatStillHoldSomething) {
    struct Case {
        const char* what;
        const char* leftover;  // below A/, beside B
        bool aRemains;
    };
    const Case cases[] = {
        {"a visible file", "other.txt", true},
        {"a hidden file", ".hidden", true},
        {"a tilde file", "~lock.tmp", true},
        {"a zero-length file", "empty.txt", true},
        {"another folder", "C/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("A/B/last.txt");
        const std::string leftover = std::string("A/") + c.leftover;
        if (leftover.back() == '/') fs::create_directories(root / leftover);
        else Put(leftover, std::string(c.leftover) == "empty.txt" ? "" : "x");
        EXPECT_TRUE(DeleteLocalFile(root.Path(), "A\\B", "last.txt"));
        EXPECT_FALSE(Exists("A/B"));
        EXPECT_EQ(Exists("A"), c.aRemains);
        fs::remove_all(root / "A");
    }
}

TEST_F(LocalFilesTest, AFolderWithAHiddenFileIsNotRemoved) {
    Put("A/B/last.txt");
    Put("A/B/.directory");
    EXPECT_TRUE(DeleteLocalFile(root.Path(), "A\\B", "last.txt"));
    EXPECT_TRUE(Exists("A/B/.directory"));
}

TEST_F(LocalFilesTest, StillAsScannedComparesTimeSizeAndPresence) {
    const std::string path = Put("f.txt", "12345");
    const std::int64_t nanos = 1700000000LL * 1000000000LL;
    ASSERT_TRUE(platform::SetModifiedTime(path, nanos + 400000000));  // a fraction of a second later
    scan::ListFile scanned{"f.txt", scan::ListTimeFromUnixNanos(nanos).low,
                           scan::ListTimeFromUnixNanos(nanos).high, std::nullopt};
    EXPECT_TRUE(StillAsScanned(path, &scanned));
    scanned.size = 5;
    EXPECT_TRUE(StillAsScanned(path, &scanned));
    scanned.size = 6;
    EXPECT_FALSE(StillAsScanned(path, &scanned));
    scanned.size = std::nullopt;
    ASSERT_TRUE(platform::SetModifiedTime(path, nanos + 1000000000));
    EXPECT_FALSE(StillAsScanned(path, &scanned));
    EXPECT_FALSE(StillAsScanned(path, nullptr));  // a file the scan did not see
    fs::remove(path);
    EXPECT_TRUE(StillAsScanned(path, nullptr));
    EXPECT_FALSE(StillAsScanned(path, &scanned));
}

}  // namespace
}  // namespace quillet::sync
