#include "client/sync/scan_project.h"

#include "client/sync/core_slots.h"
#include "client/sync/missing_root.h"
#include "client/sync/project_record.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/scan_rule_record.h"
#include "client/sync/sync_log.h"
#include "platform/file_system.h"
#include "scan/name_fault.h"
#include "scan/scan_document.h"
#include "scan/scan_list_builder.h"
#include "protocol/text_format.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

#include <map>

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

// What in the name is at fault, as " (the character ':')"; "" when the reason says it all.
std::string FaultText(SyncContext& c, const scan::SkippedName& skipped) {
    if (!skipped.fault) return {};
    switch (*skipped.fault) {
        case scan::NameFaultKind::Character:
            // A control character comes by its number ("U+0009"): as itself it would not show.
            return " (" + c.messages[added_slot::kTheCharacter] + " " +
                   (skipped.character.size() > 1 ? skipped.character : "'" + skipped.character + "'") + ")";
        case scan::NameFaultKind::BlanksOnly: return " (" + c.messages[added_slot::kOnlyBlanks] + ")";
        case scan::NameFaultKind::NotUtf8: return " (" + c.messages[added_slot::kNotUtf8] + ")";
        case scan::NameFaultKind::TrailingDotOrBlank: return " (" + c.messages[added_slot::kEndsInDotOrBlank] + ")";
        case scan::NameFaultKind::DeviceName: return " (" + c.messages[added_slot::kDeviceName] + ")";
        case scan::NameFaultKind::DotName: break;
    }
    return {};
}

// The warning for a skipped name, in the table's language, naming the path and why.
std::string SkippedText(SyncContext& c, const scan::SkippedName& skipped) {
    return FormatText("%s '%s': '%s' %s", {c.messages[core_slot::kProject], c.project.projectName, skipped.path,
                                           c.messages[SkippedSlot(skipped.reason)]}) +
           FaultText(c, skipped);
}

// Each skipped name is told once per run, and again only when its warning changes: a name that
// stays as it is would otherwise fill the log, one line per cycle. A complete scan forgets the
// names it no longer meets, so a name that comes back is told again.
void ReportSkippedNames(SyncContext& c, ScanProjectState& state, const scan::ScanOutcome& outcome) {
    std::map<std::string, std::string> seen;
    for (const scan::SkippedName& skipped : outcome.skipped) {
        std::string text = SkippedText(c, skipped);
        const auto told = state.toldSkips.find(skipped.path);
        if (told == state.toldSkips.end() || told->second != text) Log(c, protocol::LogLevel::Warning, text);
        seen[skipped.path] = std::move(text);
    }
    if (outcome.status == scan::ScanStatus::Complete) {
        state.toldSkips = std::move(seen);
    } else {
        for (auto& [path, text] : seen) state.toldSkips[path] = std::move(text);
    }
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
    ReportSkippedNames(c, state, outcome);
    return outcome;
}

}  // namespace quillet::sync
