#include "client/sync/scan_project.h"

#include "client/sync/core_slots.h"
#include "client/sync/missing_root.h"
#include "client/sync/project_record.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/scan_rule_record.h"
#include "client/sync/sync_log.h"
#include "platform/file_system.h"
#include "scan/scan_document.h"
#include "scan/scan_list_builder.h"
#include "protocol/text_format.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::sync {
namespace {

using protocol::FormatText;

std::string ProjectText(SyncContext& c, int what) {
    return FormatText("%s: %s '%s'", {c.messages[what], c.messages[core_slot::kProject], c.project.projectName});
}

int SkippedSlot(scan::SkipReason reason) {
    switch (reason) {
        case scan::SkipReason::UnstorableName: return added_slot::kUnstorableNameSkipped;
        case scan::SkipReason::PathTooLong: return added_slot::kOverlongPathSkipped;
        case scan::SkipReason::UnsafeName: return added_slot::kUnsafeNameSkipped;
        case scan::SkipReason::RootFolderCollision: return added_slot::kRootFolderNameSkipped;
        case scan::SkipReason::SymbolicLink: return added_slot::kSymbolicLinkSkipped;
    }
    return added_slot::kUnsafeNameSkipped;
}

// One warning per skipped name, in the table's language, naming the path and why.
std::string SkippedText(SyncContext& c, const scan::SkippedName& skipped) {
    return FormatText("%s '%s': '%s' %s", {c.messages[core_slot::kProject], c.project.projectName, skipped.path,
                                           c.messages[SkippedSlot(skipped.reason)]});
}

int IgnoreCauseText(const IgnoreInForce& in) {
    if (in.unreadable || !in.refused) return static_cast<int>(EngineText::IgnoreFileUnreadable);
    return static_cast<int>(EngineText::IgnoreTooLarge) + static_cast<int>(in.refused->kind);
}

// One error per cycle while the file stays refused: the tray shows it until the file is mended.
void LogRefusedIgnoreFile(SyncContext& c, const IgnoreInForce& in) {
    std::string where = c.project.rootFolder + platform::kPathSeparator + std::string(scan::kIgnoreFileName);
    std::string cause = Text(c, static_cast<EngineText>(IgnoreCauseText(in)));
    if (in.refused && in.refused->line > 0)
        cause = Text(c, EngineText::IgnoreLine) + " " + std::to_string(in.refused->line) + ": " + cause;
    Log(c, protocol::LogLevel::Error,
        FormatText("%s '%s': '%s' (%s): %s", {c.messages[core_slot::kProject], c.project.projectName, where, cause,
                                              Text(c, EngineText::IgnoreFileRefused)}));
}

}  // namespace

scan::ScanOutcome ScanProject(SyncContext& c, ScanProjectState& state, const std::atomic<bool>* stop) {
    if (!state.ruleRead) {
        state.rule = ReadScanRuleFile(c.paths.scanRule);
        state.ruleRead = true;
    }
    if (!state.ignoreRead) {
        state.ignore = ReadIgnoreFile(c.project.rootFolder, c.settings.ignoreEditorTempFiles);
        state.ignoreRead = true;
        if (state.ignore.refused || state.ignore.unreadable) LogRefusedIgnoreFile(c, state.ignore);
    }
    c.ignoreRules = state.ignore.rules;
    c.ignoreNote = state.ignore.note;
    scan::ScanRequest request;
    request.rootFolder = c.project.rootFolder;
    request.filter = scan::ScanFilter(c.project.folderFilters, c.project.fileFilters, state.rule);
    request.filter.SetIgnoreRules(state.ignore.rules);
    request.projectName = c.project.projectName;
    request.userName = c.project.userName;
    request.kind = scan::ListKind::ScanResult;
    request.stop = stop;
    c.localScanList.reset();
    c.scannedAt = UnixSecondsNow();
    scan::ScanListBuilder list(request);
    scan::ScanOutcome outcome = scan::WriteScanDocument(request, c.paths.localScan, &list);
    if (outcome.Written()) c.localScanList = list.Take();
    c.localIgnored = outcome.ignoredCount;
    LoadSyncRecord(c);
    // Hashes of whole seconds do not see an edit within the second: the record does.
    c.foldersToCompare = c.localScanList ? FoldersNotInStep(*c.localScanList, &*c.record, c.recordInForce)
                                         : FoldersToCompare{true, {}};

    if (outcome.status == scan::ScanStatus::RootMissing) {
        if (!state.rootMissingReported) {
            Log(c, protocol::LogLevel::Error,
                ProjectText(c, core_slot::kCannotOpenRootFolder) + ": '" + outcome.failedPath + "' (" +
                    c.messages[added_slot::kFolderDoesNotExist] + ")");
            if (NoScanEverFoundFiles(c.paths)) c.sink.PostMissingRoot(&c.project);
        }
        state.rootMissingReported = true;
        return outcome;
    }
    state.rootMissingReported = false;
    switch (outcome.status) {
        case scan::ScanStatus::CannotCreateDocument:
        case scan::ScanStatus::CannotWriteDocument:
            // A full disc is the one cause the user can act on at once: it names the file system.
            Log(c, protocol::LogLevel::Error,
                ProjectText(c, core_slot::kCannotCreateResultFile) +
                    (outcome.noSpace ? ": '" + outcome.failedPath + "' (" + c.messages[added_slot::kLocalDiscFull] + ")"
                                     : std::string()));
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
