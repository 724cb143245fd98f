#include "platform/file_system.h"

#include "platform/file_mode.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

TEST(MakeTempFolderTest, EachCallCreatesAFreshPrivateFolder) {
    std::string first = MakeTempFolder("quillet-mtf-");
    std::string second = MakeTempFolder("quillet-mtf-");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(TempFolder() + kPathSeparator + "quillet-mtf-", 0), 0u);
    EXPECT_TRUE(IsFolder(first));
    // Wine makes access lists up from the Unix mode bits and drops the one given.
    if (!test::UnderWine()) {
        EXPECT_EQ(PermissionsOf(first), 0700u);
    }
    EXPECT_TRUE(RemoveFolder(first));
    EXPECT_TRUE(RemoveFolder(second));
}

TEST(MakeTempFolderTest, APrefixWithAMissingFolderFails) {
    EXPECT_EQ(MakeTempFolder("no-such-folder-for-quillet/x-"), "");
}

}  // namespace
}  // namespace quillet::platform
