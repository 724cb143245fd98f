#include "client/sync/local_trash.h"

#include "client/sync/local_clock.h"
#include "client/sync/project_record.h"
#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "client/sync/sync_context.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "platform/file_system.h"
#include "shared/trash_folder.h"

#include <vector>

namespace quillet::sync {

LocalTrash::LocalTrash(const std::string& baseFolder, const std::string& projectName, const LocalClock& clock)
    : clock_(clock) {
    if (scan::IsSafeName(projectName))
        root_ = baseFolder + platform::kPathSeparator + "Trash" + platform::kPathSeparator + projectName;
}

std::optional<std::string> LocalTrash::Target(const std::string& foldername, const std::string& filename) const {
    if (root_.empty()) return std::nullopt;
    const platform::LocalTime now = clock_.Now();
    const std::string day = root_ + platform::kPathSeparator + TrashDayName(now);
    if (!LocalFilePath(day, foldername, filename)) return std::nullopt;  // only names that stay inside
    std::vector<std::string> folders;
    if (foldername != scan::layout::kRootFolderName) {
        for (std::size_t start = 0;;) {
            const std::size_t end = foldername.find(scan::layout::kFoldernameSeparator, start);
            folders.push_back(foldername.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    const auto folder = MakeTrashFolders(day, folders, now);
    if (!folder) return std::nullopt;
    return FreeTrashPath(*folder + platform::kPathSeparator + filename, now);
}

bool LocalTrash::MoveIn(const std::string& path, const std::string& foldername, const std::string& filename) const {
    const auto target = Target(foldername, filename);
    return target && platform::RenameNoReplace(path, *target);
}

bool LocalTrash::KeepCopy(const std::string& path, const std::string& foldername, const std::string& filename) const {
    const auto target = Target(foldername, filename);
    if (!target) return false;
    if (platform::HardLink(path, *target)) return true;
    const auto status = platform::StatusOf(path);
    if (status && platform::CopyFile(path, *target, platform::IfTargetExists::Fail) &&
        platform::SetModifiedTime(*target, status->modifiedUnixNanos))
        return true;
    (void)platform::RemoveFile(*target);
    return false;
}

void LocalTrash::Purge(int days) const {
    if (!root_.empty()) PurgeTrashDays(root_, clock_.Now(), days);
}

LocalTrash TrashOf(const SyncContext& context) {
    return LocalTrash(context.connection.context.shared.BaseFolder(), context.project.projectName, context.clock);
}

Replacement PrepareReplacement(const LocalTrash& trash, const std::string& path,
                               const std::optional<ScannedVersion>& scanned, const std::string& foldername,
                               const std::string& filename) {
    if (!StillAsScanned(path, scanned)) return Replacement::ChangedSinceScan;
    if (!scanned) return Replacement::Ready;
    return trash.KeepCopy(path, foldername, filename) ? Replacement::Ready : Replacement::NotKept;
}

}  // namespace quillet::sync
