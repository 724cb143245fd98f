#include "shared/trash_index.h"

#include "platform/file_system.h"
#include "shared/trash_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace quillet {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TrashFile File(const char* stored, std::int64_t modifiedSecond, std::int64_t size = 10) {
    return {stored, size, modifiedSecond * kSecond};
}

TEST(TrashIndexTest, StoredNamesReadBackAsProjectPathsWithTheirTrashTime) {
    struct Case {
        const char* stored;
        std::vector<const char*> beside;  // other files of the same trash
        const char* path;                 // nullptr: not a version at all
        int trashedSecond;
    } cases[] = {
        {"2027-01-03/plan.txt", {}, "plan.txt", -1},
        {"2027-01-03/docs/deep/plan.txt", {}, "docs/deep/plan.txt", -1},
        {"2027-01-03/plan.txt.101112", {"2027-01-03/plan.txt"}, "plan.txt", 10 * 3600 + 11 * 60 + 12},
        {"2027-01-03/plan.txt.101112-2", {"2027-01-03/plan.txt"}, "plan.txt", 10 * 3600 + 11 * 60 + 12},
        {"2027-01-03/plan.txt.101112-17", {"2027-01-03/plan.txt"}, "plan.txt", 36672},
        // Without the plain name beside it the suffix is part of the project's own name.
        {"2027-01-03/notes.120000", {}, "notes.120000", -1},
        {"2027-01-03/notes.120000", {"2027-01-04/notes"}, "notes.120000", -1},
        // No time of day, or no suffix form that the trash writes.
        {"2027-01-03/plan.txt.256000", {"2027-01-03/plan.txt"}, "plan.txt.256000", -1},
        {"2027-01-03/plan.txt.101112-1", {"2027-01-03/plan.txt"}, "plan.txt.101112-1", -1},
        {"2027-01-03/plan.txt.101112-02", {"2027-01-03/plan.txt"}, "plan.txt.101112-02", -1},
        {"2027-01-03/plan.txt.10111", {"2027-01-03/plan.txt"}, "plan.txt.10111", -1},
        // A folder that took a time because a file of its name stood there that day.
        {"2027-01-03/docs.090000/a.txt", {"2027-01-03/docs"}, "docs/a.txt", -1},
        {"2027-01-03/docs.090000/a.txt.090001", {"2027-01-03/docs", "2027-01-03/docs.090000/a.txt"}, "docs/a.txt",
         32401},
        // Outside a day folder, or no path below it: no version.
        {"plan.txt", {}, nullptr, 0},
        {"2027-1-03/plan.txt", {}, nullptr, 0},
        {"2027-01-03", {}, nullptr, 0},
        {"2027-01-03/../plan.txt", {}, nullptr, 0},
        {"2027-01-03//plan.txt", {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<TrashFile> files{File(c.stored, 100)};
        for (const char* other : c.beside) files.push_back(File(other, 50));
        const TrashIndex index(files);
        const TrashVersion* found = nullptr;
        for (const TrashVersion& v : index.All())
            if (v.stored == c.stored) found = &v;
        if (c.path == nullptr) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->path, c.path);
        EXPECT_EQ(found->day, std::string(c.stored).substr(0, 10));
        EXPECT_EQ(found->trashedSecond, c.trashedSecond);
    }
}

TEST(TrashIndexTest, VersionsOfAPathComeNewestFirstAcrossDays) {
    const TrashIndex index({File("2027-01-02/a.txt", 300), File("2027-01-03/a.txt", 100),
                            File("2027-01-03/a.txt.080000", 200), File("2027-01-03/b.txt", 400),
                            File("2027-01-03/sub/a.txt", 500)});
    std::vector<std::string> stored;
    for (const TrashVersion& v : index.VersionsOf("a.txt")) stored.push_back(v.stored);
    EXPECT_EQ(stored, (std::vector<std::string>{"2027-01-02/a.txt", "2027-01-03/a.txt.080000", "2027-01-03/a.txt"}));
    EXPECT_TRUE(index.VersionsOf("c.txt").empty());
    EXPECT_EQ(index.VersionsOf("sub/a.txt").size(), 1u);
}

TEST(TrashIndexTest, VersionsOfTheSameTimeAreOrderedByWhenTheyWereTrashed) {
    const TrashIndex index({File("2027-01-03/a.txt", 100), File("2027-01-03/a.txt.090000", 100),
                            File("2027-01-02/a.txt", 100)});
    std::vector<std::string> stored;
    for (const TrashVersion& v : index.VersionsOf("a.txt")) stored.push_back(v.stored);
    EXPECT_EQ(stored, (std::vector<std::string>{"2027-01-03/a.txt.090000", "2027-01-03/a.txt", "2027-01-02/a.txt"}));
}

TEST(TrashIndexTest, DeletedFilesBelowAFolderAreThoseThatStandNoMore) {
    const TrashIndex index({File("2027-01-02/docs/old.txt", 100), File("2027-01-03/docs/old.txt", 200),
                            File("2027-01-03/docs/kept.txt", 300), File("2027-01-03/docs/sub/gone.txt", 50),
                            File("2027-01-03/docsx/other.txt", 60), File("2027-01-03/top.txt", 70)});
    const std::set<std::string> standing{"docs/kept.txt"};
    const auto exists = [&](const std::string& p) { return standing.count(p) != 0; };
    struct Case {
        const char* folder;
        std::vector<std::string> paths;
    } cases[] = {
        {"docs", {"docs/old.txt", "docs/sub/gone.txt"}},
        {"docs/sub", {"docs/sub/gone.txt"}},
        {"", {"docs/old.txt", "docs/sub/gone.txt", "docsx/other.txt", "top.txt"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::vector<std::string> paths;
        for (const DeletedFile& d : index.DeletedBelow(c.folder, exists)) paths.push_back(d.newest.path);
        EXPECT_EQ(paths, c.paths);
    }
    const auto docs = index.DeletedBelow("docs", exists);
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs[0].versions, 2u);
    EXPECT_EQ(docs[0].newest.stored, "2027-01-03/docs/old.txt");
}

TEST(TrashIndexTest, PlainRelativePathsStayInside) {
    struct Case {
        const char* path;
        bool plain;
    } cases[] = {
        {"a.txt", true},       {"docs/a.txt", true}, {".hidden", true},  {"", false},
        {"/a.txt", false},     {"a//b", false},      {"../a", false},    {"a/./b", false},
        {"a/..", false},       {"a\\b", false},      {"a\nb", false},    {"docs/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainRelativePath(c.path), c.plain) << c.path;
}

TEST(TrashIndexTest, WhatTheTrashWritesIsReadBackAsTheSamePath) {
    const std::string root = platform::MakeTempFolder("trash-index");
    ASSERT_FALSE(root.empty());
    const platform::LocalTime when{2027, 1, 3, 10, 11, 12};
    const std::string day = root + "/" + TrashDayName(when);
    for (int i = 0; i < 3; ++i) {
        const auto folder = MakeTrashFolders(day, {"docs", "deep"}, when);
        ASSERT_TRUE(folder);
        const auto path = FreeTrashPath(*folder + "/plan.txt", when);
        ASSERT_TRUE(path);
        std::ofstream(*path) << "version " << i;
    }
    // A file that became a folder of its name on the same day.
    std::ofstream(day + "/report") << "a file";
    const auto folder = MakeTrashFolders(day, {"report"}, when);
    ASSERT_TRUE(folder);
    std::ofstream(*folder + "/inside.txt") << "below";
    std::ofstream(root + "/loose.txt") << "not in a day";

    const TrashIndex index(ReadTrashFiles(root, 1000));
    EXPECT_EQ(index.VersionsOf("docs/deep/plan.txt").size(), 3u);
    EXPECT_EQ(index.VersionsOf("report").size(), 1u);
    EXPECT_EQ(index.VersionsOf("report/inside.txt").size(), 1u);
    EXPECT_EQ(index.All().size(), 5u);
    EXPECT_EQ(ReadTrashFiles(root, 2).size(), 2u);
    (void)platform::RemoveTree(root);
}

}  // namespace
}  // namespace quillet
