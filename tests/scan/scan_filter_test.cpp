#include "scan/scan_filter.h"

#include <gtest/gtest.h>

namespace quillet::scan {
namespace {

struct NameCase {
    const char* name;
    bool excluded;
};

TEST(ScanFilterTest, FolderFilterMatchesTheWholeNameExactly) {
    const ScanFilter filter({"Archive", "tmp"}, {});
    const NameCase cases[] = {
        {"Archive", true}, {"tmp", true},      {"Archive2", false}, {"archive", false},
        {"Arch", false},   {" Archive", false}, {"TMP", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(filter.ExcludesFolder(c.name), c.excluded) << c.name;
}

TEST(ScanFilterTest, FolderPathIsExcludedWhenAnyComponentMatches) {
    const ScanFilter filter({"Archive"}, {});
    const NameCase cases[] = {
        {"Archive", true},         {"A\\Archive", true},  {"Archive\\B", true},
        {"A\\Archive\\B", true},   {"A\\Archive2", false}, {"A\\B", false},
        {"RootFolder", false},     {"MyArchive\\B", false},
    };
    for (const auto& c : cases) EXPECT_EQ(filter.ExcludesFolderPath(c.name), c.excluded) << c.name;
}

TEST(ScanFilterTest, FileFilterIsACaseSensitiveFragmentAnywhereInTheName) {
    const ScanFilter filter({}, {".doc", "backup"});
    const NameCase cases[] = {
        {"letter.doc", true},    {"letter.docx", true}, {"my.doc.txt", true}, {"backup", true},
        {"old-backup-1", true},  {"letter.DOC", false}, {"Backup", false},    {"letter.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(filter.ExcludesFile(c.name), c.excluded) << c.name;
}

TEST(ScanFilterTest, LockFilesAreExcludedOnlyByALeadingTilde) {
    const ScanFilter filter;
    const NameCase cases[] = {
        {"~$letter.docx", true}, {"~", true}, {"a~b", false}, {"letter~", false}, {"letter", false},
    };
    for (const auto& c : cases) EXPECT_EQ(filter.ExcludesFile(c.name), c.excluded) << c.name;
}

TEST(ScanFilterTest, EmptyFiltersAreDroppedSoTheyExcludeNothing) {
    const ScanFilter filter({"", "x"}, {""});
    EXPECT_EQ(filter.FolderFilters().size(), 1u);
    EXPECT_TRUE(filter.FileFilters().empty());
    EXPECT_FALSE(filter.ExcludesFile("anything.txt"));
    EXPECT_FALSE(filter.ExcludesFolder(""));
}

TEST(ScanFilterTest, HiddenNamesBeginWithADot) {
    EXPECT_TRUE(ScanFilter::IsHiddenName(".directory"));
    EXPECT_TRUE(ScanFilter::IsHiddenName("."));
    EXPECT_FALSE(ScanFilter::IsHiddenName("a.txt"));
    EXPECT_FALSE(ScanFilter::IsHiddenName(""));
}

}  // namespace
}  // namespace quillet::scan
