#include "client/sync/conflict_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::sync {
namespace {

constexpr platform::LocalTime kWhen{2026, 3, 7, 9, 5, 4};

struct NameCase {
    const char* name;
    const char* client;
    int number;
    const char* expected;
};

TEST(ConflictCopyTest, NameKeepsTheExtensionAndNamesTimeAndClient) {
    const NameCase cases[] = {
        {"report.txt", "PC-A", 1, "report (conflict 2026-03-07 090504 PC-A).txt"},
        {"archive.tar.gz", "PC-A", 1, "archive.tar (conflict 2026-03-07 090504 PC-A).gz"},
        {"Makefile", "PC-A", 1, "Makefile (conflict 2026-03-07 090504 PC-A)"},
        {"ends-with-dot.", "PC-A", 1, "ends-with-dot. (conflict 2026-03-07 090504 PC-A)"},
        {"report.txt", "PC-A", 3, "report (conflict 2026-03-07 090504 PC-A 3).txt"},
        {"report.txt", "a/b\\c:d*e?f\"g<h>i|j", 1, "report (conflict 2026-03-07 090504 a_b_c_d_e_f_g_h_i_j).txt"},
        {"report.txt", " lab\tpc ", 1, "report (conflict 2026-03-07 090504 lab_pc).txt"},
        {"report.txt", "", 1, "report (conflict 2026-03-07 090504 client).txt"},
        {"notes.averyveryverylongextension", "PC", 1,
         "notes.averyveryverylongextension (conflict 2026-03-07 090504 PC)"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConflictCopyName(c.name, kWhen, c.client, c.number), c.expected);
    }
}

TEST(ConflictCopyTest, ALongNameIsShortenedAtACharacterBoundaryToFitTheFolder) {
    // 'ä' is two bytes: a cut in the middle of one would leave a name that is not UTF-8.
    std::string stem;
    for (int i = 0; i < 120; ++i) stem += "\xC3\xA4";
    const std::string name = ConflictCopyName(stem + ".odt", kWhen, "PC-A");
    EXPECT_LE(name.size(), kMaxFileNameBytes);
    const std::string tail = " (conflict 2026-03-07 090504 PC-A).odt";
    ASSERT_GT(name.size(), tail.size());
    EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
    const std::string kept = name.substr(0, name.size() - tail.size());
    EXPECT_EQ(kept.size() % 2, 0u) << "cut inside a character";
    EXPECT_EQ(stem.compare(0, kept.size(), kept), 0);
}

}  // namespace
}  // namespace quillet::sync
