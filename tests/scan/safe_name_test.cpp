#include "scan/safe_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::scan {
namespace {

struct NameCase {
    std::string name;
    bool safe;
};

TEST(SafeNameTest, NamesThatCouldLeaveTheRootOrNotSurviveAListAreRefused) {
    const NameCase cases[] = {
        {"letter.txt", true},
        {"Grüße 2024.odt", true},
        {" leading blank", true},
        {"ab:c", true},
        {"a:b", false},
        {"", false},
        {"   ", false},
        {".", false},
        {"..", false},
        {"...", true},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"C:", false},
        {"c:evil", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0x", 5), false},
        {"del\x7f", false},
        {"\xff\xfe", false},        // not UTF-8
        {"\xc3\x28", false},        // broken sequence
        {"\xc0\xaf", false},        // overlong "/"
        {"\xed\xa0\x80", false},    // a surrogate
        {"\xf0\x9f\x98\x80", true}, // an emoji
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeName(c.name), c.safe) << c.name;
}

TEST(SafeNameTest, FoldernamesAreRootFolderOrSafeComponentsJoinedByBackslashes) {
    const NameCase cases[] = {
        {"RootFolder", true}, {"A", true},           {"A\\B\\C", true},  {"RootFolder\\A", true},
        {"", false},          {"\\A", false},        {"A\\", false},     {"A\\\\B", false},
        {"A\\..\\B", false},  {"..\\..\\etc", false}, {"C:\\Windows", false}, {"A/B", false},
        {"A\\.", false},      {"A\\\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeFoldername(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace quillet::scan
