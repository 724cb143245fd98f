#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(RemoveFolder(first));
    EXPECT_TRUE(RemoveFolder(second));
}

TEST(MakeTempFolderTest, APrefixWithAMissingFolderFails) {
    EXPECT_EQ(MakeTempFolder("no-such-folder-for-quillet/x-"), "");
}

}  // namespace
}  // namespace quillet::platform
