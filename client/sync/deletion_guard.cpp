#include "client/sync/deletion_guard.h"

#include "client/sync/client_settings.h"
#include "client/sync/project_record.h"

namespace quillet::sync {

bool ExceedsDeletionGuard(const ClientSettings& settings, std::int64_t deletions, std::int64_t files) {
    if (settings.deletionGuardCount > 0 && deletions > settings.deletionGuardCount) return true;
    if (settings.deletionGuardPercent <= 0 || deletions < kDeletionShareFloor) return false;
    return deletions * 100 > files * settings.deletionGuardPercent;
}

void ConfirmHeldDeletions(ProjectRecord& project) { ConfirmDeletions(project, project.heldDeletions.load()); }

void ConfirmDeletions(ProjectRecord& project, unsigned guards) {
    // An emptied root deletes everything: confirming it confirms the large deletion it leads to.
    if (guards & guard::kEmptyRoot) guards |= guard::kLargeDeletion;
    project.confirmedDeletions.fetch_or(guards);
}

}  // namespace quillet::sync
