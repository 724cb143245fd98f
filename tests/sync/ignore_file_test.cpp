#include "client/sync/ignore_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::sync {
namespace {

class IgnoreFileTest : public ::testing::Test {
protected:
    void WriteIgnoreFile(const std::string& text) {
        std::ofstream(root / ".quilletignore", std::ios::binary) << text;
    }
    quillet::test::TempFolder root;
    quillet::test::TempFolder config;
};

TEST_F(IgnoreFileTest, WithoutAFileOnlyTheEditorsTemporaryFilesAreIgnored) {
    const IgnoreInForce in = ReadIgnoreFile(root.Path(), true);
    ASSERT_TRUE(in.rules);
    EXPECT_FALSE(in.refused || in.unreadable);
    EXPECT_TRUE(in.rules->IgnoresFileIn("RootFolder", "a.swp"));
    EXPECT_FALSE(in.rules->IgnoresFileIn("RootFolder", "a.txt"));
    EXPECT_TRUE(ReadIgnoreFile(root.Path(), false).rules->Empty());
}

TEST_F(IgnoreFileTest, TheNoteOfTheRulesInForceReadsBackAsTheSameRules) {
    WriteIgnoreFile("build/\n*.log\n");
    for (const bool defaults : {true, false}) {
        const IgnoreInForce in = ReadIgnoreFile(root.Path(), defaults);
        ASSERT_TRUE(in.rules);
        const std::string note = config / "IgnoreRules_1_Office.txt";
        ASSERT_TRUE(WriteIgnoreNote(note, in.note));
        const auto again = ReadIgnoreNote(note);
        for (const char* name : {"x.log", "x.swp", "x.txt"})
            EXPECT_EQ(again->IgnoresFileIn("RootFolder", name), in.rules->IgnoresFileIn("RootFolder", name)) << name;
        EXPECT_FALSE(again->StateOf("src\\build"));
    }
}

TEST_F(IgnoreFileTest, ARefusedFileLeavesOnlyItselfToSyncAndSoDoesAMissingOrDamagedNote) {
    WriteIgnoreFile(std::string(scan::IgnoreRules::kMaxFileBytes + 1, '#'));
    const IgnoreInForce in = ReadIgnoreFile(root.Path(), true);
    ASSERT_TRUE(in.refused);
    EXPECT_EQ(in.refused->kind, scan::IgnoreFileError::Kind::FileTooLarge);
    EXPECT_TRUE(in.rules->IgnoresFileIn("RootFolder", "a.txt"));
    EXPECT_FALSE(in.rules->IgnoresFileIn("RootFolder", ".quilletignore"));

    const std::string note = config / "IgnoreRules_1_Office.txt";
    EXPECT_TRUE(ReadIgnoreNote(note)->Empty()) << "no note: nothing was ignored";
    ASSERT_TRUE(WriteIgnoreNote(note, in.note));
    EXPECT_TRUE(ReadIgnoreNote(note)->IgnoresFileIn("RootFolder", "a.txt"));
    ASSERT_TRUE(WriteIgnoreNote(note, "something else\n*.log\n"));
    EXPECT_TRUE(ReadIgnoreNote(note)->IgnoresFileIn("d", "a.txt"));
}

}  // namespace
}  // namespace quillet::sync
