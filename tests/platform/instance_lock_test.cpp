// The single-instance lock of a base folder.

#include "platform/instance_lock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempFolder folder;
    const std::string path = folder / "QLTClient";
    auto first = InstanceLock::TryAcquire(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::TryAcquire(path));
    first.reset();
    EXPECT_TRUE(InstanceLock::TryAcquire(path));
}

TEST(InstanceLockTest, LocksOfDifferentFoldersDoNotMeet) {
    test::TempFolder one, two;
    auto a = InstanceLock::TryAcquire(one / "QLTClient");
    auto b = InstanceLock::TryAcquire(two / "QLTClient");
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST(InstanceLockTest, AFolderThatDoesNotExistGivesNoLock) {
    test::TempFolder folder;
    EXPECT_FALSE(InstanceLock::TryAcquire(folder / "missing/QLTClient"));
}

}  // namespace
}  // namespace quillet::platform
