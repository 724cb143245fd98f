#include "platform/file_system.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace quillet::platform {
namespace {

#ifdef _WIN32
constexpr bool kLinksCanBeMade = false;  // a symbolic link needs a privilege on Windows
#else
constexpr bool kLinksCanBeMade = true;
#endif

TEST(ListFolderEntriesTest, ReportsKindSizeAndTimeWithoutFollowingLinks) {
    test::TempFolder dir;
    const std::string file = dir.Write("file", "12345");
    // A fraction that Windows's 100 ns units hold as well.
    ASSERT_TRUE(SetModifiedTime(file, 1700000000LL * 1000000000LL + 500));
    ASSERT_TRUE(MakeFolder(dir / "sub"));
    if (kLinksCanBeMade) std::filesystem::create_symlink(dir / "sub", dir / "link");

    auto entries = ListFolderEntries(dir.Path());
    ASSERT_TRUE(entries.has_value());
    std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries->size(), kLinksCanBeMade ? 3u : 2u);
    EXPECT_EQ((*entries)[0].name, "file");
    EXPECT_EQ((*entries)[0].kind, EntryKind::File);
    EXPECT_EQ((*entries)[0].size, 5);
    EXPECT_EQ((*entries)[0].modifiedUnixNanos, 1700000000LL * 1000000000LL + 500);
    if (kLinksCanBeMade) {
        EXPECT_EQ((*entries)[1].name, "link");
        EXPECT_EQ((*entries)[1].kind, EntryKind::Link);
    }
    EXPECT_EQ(entries->back().name, "sub");
    EXPECT_EQ(entries->back().kind, EntryKind::Folder);
}

TEST(ListFolderEntriesTest, AnEmptyFolderIsAnEmptyListButAMissingOneIsNone) {
    test::TempFolder dir;
    ASSERT_TRUE(MakeFolder(dir / "empty"));
    auto empty = ListFolderEntries(dir / "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(ListFolderEntries(dir / "missing").has_value());
    EXPECT_FALSE(ListFolderEntries(dir.Write("plain", "x")).has_value());
    EXPECT_FALSE(ListFolderEntries("").has_value());
}

}  // namespace
}  // namespace quillet::platform
