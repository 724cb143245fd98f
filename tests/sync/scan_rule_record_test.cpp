#include "client/sync/scan_rule_record.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::sync {
namespace {

using scan::ScanRule;

TEST(ScanRuleRecordTest, OnlyTheExactWordOfTheWiderRuleReadsAsIt) {
    struct Case {
        const char* text;
        ScanRule rule;
    } cases[] = {
        {"empty-and-dot-files\n", ScanRule::EmptyAndDotFiles},
        {"empty-and-dot-files", ScanRule::EmptyAndDotFiles},
        {"plain\n", ScanRule::Plain},
        {"", ScanRule::Plain},
        {"empty-and-dot-files\n\n", ScanRule::Plain},
        {"Empty-And-Dot-Files\n", ScanRule::Plain},
        {" empty-and-dot-files\n", ScanRule::Plain},
        {"empty-and-dot-files\r\n", ScanRule::Plain},
    };
    for (const Case& k : cases) EXPECT_EQ(ParseScanRuleText(k.text), k.rule) << '"' << k.text << '"';
}

TEST(ScanRuleRecordTest, TheRuleWrittenIsTheRuleReadAndAnythingElseIsPlain) {
    quillet::test::TempFolder folder;
    const std::string path = folder / "ScanRule_1_Office.txt";
    EXPECT_EQ(ReadScanRuleFile(path), ScanRule::Plain) << "nothing kept yet";
    for (const ScanRule rule : {ScanRule::EmptyAndDotFiles, ScanRule::Plain}) {
        ASSERT_TRUE(WriteScanRuleFile(path, rule));
        EXPECT_EQ(ReadScanRuleFile(path), rule);
        EXPECT_EQ(quillet::test::TempFolder::Read(path), ScanRuleText(rule));
    }
    // A file far longer than the text is none of ours, even when it begins like it.
    std::ofstream(path, std::ios::trunc) << "empty-and-dot-files\n" << std::string(100, 'x');
    EXPECT_EQ(ReadScanRuleFile(path), ScanRule::Plain);
}

}  // namespace
}  // namespace quillet::sync
