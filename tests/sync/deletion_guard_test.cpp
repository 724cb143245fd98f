#include "client/sync/deletion_guard.h"

#include "client/sync/client_settings.h"
#include "client/sync/project_record.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

TEST(DeletionGuardTest, MoreThanTheShareOrTheCountIsHeld) {
    struct Case {
        std::int32_t percent, count;
        std::int64_t deletions, files;
        bool held;
    } cases[] = {
        {50, 500, 10, 20, false},   // exactly half
        {50, 500, 11, 20, true},    // more than half
        {50, 500, 9, 9, false},     // a small project's few deletions, all of them
        {50, 500, 10, 10, true},    // from the floor on the share counts
        {50, 500, 500, 100000, false},
        {50, 500, 501, 100000, true},
        {0, 500, 90, 100, false},   // share rule off
        {50, 0, 5000, 100000, false},  // count rule off
        {0, 0, 100, 100, false},
        {25, 500, 26, 100, true},
    };
    for (const Case& k : cases) {
        ClientSettings settings;
        settings.deletionGuardPercent = k.percent;
        settings.deletionGuardCount = k.count;
        EXPECT_EQ(ExceedsDeletionGuard(settings, k.deletions, k.files), k.held)
            << k.deletions << " of " << k.files << " at " << k.percent << " % / " << k.count;
    }
}

TEST(DeletionGuardTest, ConfirmingAnEmptiedRootAlsoConfirmsTheDeletionsItLeadsTo) {
    ProjectRecord project;
    ConfirmDeletions(project, guard::kLargeDeletion);
    EXPECT_EQ(project.confirmedDeletions.load(), guard::kLargeDeletion);
    ProjectRecord emptied;
    emptied.heldDeletions.store(guard::kEmptyRoot);
    ConfirmHeldDeletions(emptied);
    EXPECT_EQ(emptied.confirmedDeletions.load(), guard::kEmptyRoot | guard::kLargeDeletion);
    ProjectRecord nothingHeld;
    ConfirmHeldDeletions(nothingHeld);
    EXPECT_EQ(nothingHeld.confirmedDeletions.load(), 0u);
}

}  // namespace
}  // namespace quillet::sync
