#include "client/sync/scan_project.h"

#include "client/sync/core_slots.h"
#include "client/sync/project_record.h"
#include "scan/scan_document.h"
#include "protocol/text_format.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::sync {
namespace {

using protocol::FormatText;

void Log(SyncContext& c, protocol::LogLevel level, std::string text) {
    c.sink.PostLogLine(protocol::LogRecord{std::move(text), level});
}

std::string ProjectText(SyncContext& c, int what) {
    return FormatText("%s: %s '%s'", {c.messages[what], c.messages[core_slot::kProject], c.project.projectName});
}

std::string SkippedText(SyncContext& c, const scan::SkippedName& skipped) {
    const std::string& project = c.messages[core_slot::kProject];
    switch (skipped.reason) {
        case scan::SkipReason::UnstorableName:
        case scan::SkipReason::PathTooLong:
            return FormatText("%s '%s': '%s' %s",
                              {project, c.project.projectName, skipped.path,
                               c.messages[skipped.reason == scan::SkipReason::PathTooLong
                                              ? added_slot::kOverlongPathSkipped
                                              : added_slot::kUnstorableNameSkipped]});
        case scan::SkipReason::UnsafeName:
        case scan::SkipReason::RootFolderCollision:
            break;
    }
    return FormatText("%s '%s': '%s' not synchronised", {project, c.project.projectName, skipped.path});
}

}  // namespace

scan::ScanOutcome ScanProject(SyncContext& c, ScanProjectState& state, const std::atomic<bool>* stop) {
    scan::ScanRequest request;
    request.rootFolder = c.project.rootFolder;
    request.filter = scan::ScanFilter(c.project.folderFilters, c.project.fileFilters);
    request.projectName = c.project.projectName;
    request.userName = c.project.userName;
    request.kind = scan::ListKind::ScanResult;
    request.stop = stop;
    scan::ScanOutcome outcome = scan::WriteScanDocument(request, c.paths.localScan);

    if (outcome.status == scan::ScanStatus::RootMissing) {
        if (!state.rootMissingReported)
            Log(c, protocol::LogLevel::Error,
                ProjectText(c, core_slot::kCannotOpenRootFolder) + ": '" + outcome.failedPath + "' (" +
                    c.messages[added_slot::kFolderDoesNotExist] + ")");
        state.rootMissingReported = true;
        return outcome;
    }
    state.rootMissingReported = false;
    switch (outcome.status) {
        case scan::ScanStatus::CannotCreateDocument:
        case scan::ScanStatus::CannotWriteDocument:
            Log(c, protocol::LogLevel::Error, ProjectText(c, core_slot::kCannotCreateResultFile));
            break;
        case scan::ScanStatus::UnreadableFolder:
            // An unreadable folder would read as "its files were deleted": the scan is void.
            Log(c, protocol::LogLevel::Error,
                ProjectText(c, core_slot::kScanFailed) + ": '" + outcome.failedPath + "'" +
                    (outcome.accessDenied ? " (" + c.messages[added_slot::kPermissionDenied] + ")" : std::string()));
            break;
        default:
            break;
    }
    for (const scan::SkippedName& skipped : outcome.skipped) {
        Log(c, protocol::LogLevel::Warning, SkippedText(c, skipped));
    }
    return outcome;
}

}  // namespace quillet::sync
