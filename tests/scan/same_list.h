#pragma once
// Holds two lists to be the same entry for entry: what a list built in memory must be to stand
// for the document it was written beside.

#include "scan/scan_list.h"

#include <gtest/gtest.h>

namespace quillet::scan::test {

inline void ExpectSameList(const ScanList& built, const ScanList& read) {
    EXPECT_EQ(built.TotalHash(), read.TotalHash());
    EXPECT_EQ(built.ProjectName(), read.ProjectName());
    EXPECT_EQ(built.UserName(), read.UserName());
    EXPECT_EQ(built.ListKey(), read.ListKey());
    EXPECT_EQ(built.IsDelta(), read.IsDelta());
    EXPECT_EQ(built.FileCount(), read.FileCount());
    EXPECT_EQ(built.Warnings().size(), read.Warnings().size());
    ASSERT_EQ(built.Folders().size(), read.Folders().size());
    for (std::size_t f = 0; f < read.Folders().size(); ++f) {
        const ListFolder& a = built.Folders()[f];
        const ListFolder& b = read.Folders()[f];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.writable, b.writable);
        EXPECT_EQ(a.filesAsBefore, b.filesAsBefore);
        EXPECT_EQ(built.FindFolder(b.name), &a);
        ASSERT_EQ(a.fileCount, b.fileCount);
        const auto builtFiles = built.FilesOf(a);
        const auto readFiles = read.FilesOf(b);
        for (std::size_t i = 0; i < readFiles.size(); ++i) {
            EXPECT_EQ(builtFiles[i].name, readFiles[i].name);
            EXPECT_EQ(builtFiles[i].timeLow, readFiles[i].timeLow);
            EXPECT_EQ(builtFiles[i].timeHigh, readFiles[i].timeHigh);
            EXPECT_EQ(builtFiles[i].size, readFiles[i].size);
            EXPECT_EQ(built.FindFile(b.name, readFiles[i].name), &builtFiles[i]);
        }
    }
}

}  // namespace quillet::scan::test
