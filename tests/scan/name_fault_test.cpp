#include "scan/name_fault.h"

#include "scan/safe_name.h"
#include "scan/storable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::scan {
namespace {

struct FaultCase {
    std::string name;
    SkipReason reason;
    NameFaultKind kind;
    std::string character;
};

TEST(NameFaultTest, NamesTheCharacterOrTheShapeAtFault) {
    const FaultCase cases[] = {
        {"back\\slash.txt", SkipReason::UnsafeName, NameFaultKind::Character, "\\"},
        {std::string("tab\tname"), SkipReason::UnsafeName, NameFaultKind::Character, "U+0009"},
        {std::string("del\x7F"), SkipReason::UnsafeName, NameFaultKind::Character, "U+007F"},
        {"   ", SkipReason::UnsafeName, NameFaultKind::BlanksOnly, ""},
        {"..", SkipReason::UnsafeName, NameFaultKind::DotName, ""},
        {std::string("caf\xE9.txt"), SkipReason::UnsafeName, NameFaultKind::NotUtf8, ""},
        // A drive letter is named by its colon, which no Windows name holds anywhere.
        {"c:d.txt", SkipReason::UnstorableName, NameFaultKind::Character, ":"},
        {"what?.txt", SkipReason::UnstorableName, NameFaultKind::Character, "?"},
        {"a<b", SkipReason::UnstorableName, NameFaultKind::Character, "<"},
        {"say \"hi\"", SkipReason::UnstorableName, NameFaultKind::Character, "\""},
        {"pipe|star*", SkipReason::UnstorableName, NameFaultKind::Character, "|"},
        {"ends with dot.", SkipReason::UnstorableName, NameFaultKind::TrailingDotOrBlank, ""},
        {"ends with blank ", SkipReason::UnstorableName, NameFaultKind::TrailingDotOrBlank, ""},
        {"nul.txt", SkipReason::UnstorableName, NameFaultKind::DeviceName, ""},
        {"COM3", SkipReason::UnstorableName, NameFaultKind::DeviceName, ""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = FindNameFault(c.name);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->reason, c.reason);
        EXPECT_EQ(fault->kind, c.kind);
        EXPECT_EQ(fault->character, c.character);
    }
}

// The fault agrees with the two rules the lists are held to, so no name is skipped without a
// cause and none that they refuse is recorded.
TEST(NameFaultTest, AgreesWithTheSafeAndTheStorableRule) {
    const std::string names[] = {"plain.txt", ".gitignore", "Grüße.txt", "c:d.txt", "x:y", "1:2", "a\\b", "COM0",
                                 "LPT9.log", "con", "trailing.", "...", " lead", "\x01", std::string("\xC0\x80"),
                                 "a?b", "~lock", "€"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindNameFault(name).has_value(), !(IsSafeName(name) && IsStorableName(name)));
    }
}

}  // namespace
}  // namespace quillet::scan
