#include "client/sync/probe_ahead.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::sync {
namespace {

// Files of lengths 1 to count, so that each look tells which file it was taken of.
std::vector<std::string> Files(test::TempFolder& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(dir.Write("f" + std::to_string(i), std::string(i, 'x')));
    return paths;
}

TEST(ProbeAheadTest, EveryLookIsOfTheFileAskedFor) {
    test::TempFolder dir;
    const std::vector<std::string> paths = Files(dir, 300);
    const std::string unlisted = dir.Write("unlisted", "abc");
    ProbeAhead ahead(paths, 4);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Out of the listed order now and then: skipped paths, one asked twice, one never listed.
        if (i == 100) {
            EXPECT_EQ(ahead.Take(unlisted).length, 3);
        }
        if (i == 150) i += 10;
        if (i == 200) {
            EXPECT_EQ(ahead.Take(paths[120]).length, 121) << "a path passed over is looked at again";
        }
        const platform::SendProbe probe = ahead.Take(paths[i]);
        EXPECT_EQ(probe.length, static_cast<std::int64_t>(i + 1)) << paths[i];
        EXPECT_FALSE(probe.locked);
        EXPECT_FALSE(probe.unreadable);
    }
}

TEST(ProbeAheadTest, WithoutLookersEachLookIsTakenWhenAsked) {
    test::TempFolder dir;
    const std::vector<std::string> paths = Files(dir, 5);
    ProbeAhead ahead(paths, 0);
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(ahead.Take(paths[i]).length, static_cast<std::int64_t>(i + 1));
}

TEST(ProbeAheadTest, EndsWhileLooksAreLeft) {
    test::TempFolder dir;
    const std::vector<std::string> paths = Files(dir, 200);
    ProbeAhead ahead(paths, 4);
    EXPECT_EQ(ahead.Take(paths[0]).length, 1);
}  // the lookers stop with most paths never asked for

}  // namespace
}  // namespace quillet::sync
