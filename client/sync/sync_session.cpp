#include "client/sync/sync_session.h"

#include "client/sync/batch_stream_pool.h"
#include "client/sync/core_slots.h"
#include "client/sync/ignore_file.h"
#include "client/sync/local_files.h"
#include "client/sync/local_trash.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/scan_rule_record.h"
#include "client/sync/server_generation.h"
#include "client/sync/server_list_merge.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_folders.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/download.h"
#include "protocol/generation_file.h"
#include "protocol/poll_back_off.h"
#include "protocol/server_connection.h"
#include "protocol/server_file_commands.h"
#include "protocol/server_scan.h"
#include "protocol/session.h"
#include "protocol/session_start.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/transfer_paths.h"
#include "scan/scan_list.h"
#include "shared/md5.h"
#include "shared/message_table.h"

#include <chrono>
#include <cstring>
#include <vector>
#include <optional>

namespace quillet::sync {
namespace {

using protocol::FormatText;
using protocol::LogLevel;

constexpr const char* kServerListName = "ServerXML";

protocol::ProjectLink LinkOf(SyncContext& c) {
    return protocol::ProjectLink{&c.project, &c.project.active, &c.project.socketHandOver};
}

bool ShuttingDown(const SyncContext& c) { return c.shutdown.IsSet(); }

// The server's temperature and disc space, reported once per drop below each level.
void ReportServerState(SyncContext& c, ClientState& state, int temperature, int percent) {
    state.shared.temperature.store(temperature);
    struct Level {
        int threshold;
        std::atomic<bool>& reported;
        int slot;
        LogLevel level;
    };
    const Level levels[2] = {
        {c.settings.discSpaceWarningLevel, state.discSpaceLowReported, core_slot::kDiscSpaceLow, LogLevel::Warning},
        {c.settings.discSpaceErrorLevel, state.discSpaceCriticalReported, core_slot::kDiscSpaceCritical, LogLevel::Error},
    };
    for (const Level& l : levels) {
        if (percent >= l.threshold) {
            l.reported.store(false);
            continue;
        }
        if (l.reported.exchange(true)) continue;
        std::string text = c.messages[l.slot] + ": " + std::to_string(percent) + " %";
        c.sink.PostLogLine(protocol::LogRecord{text, l.level});
        c.sink.PostErrorNotice(std::move(text));
    }
}

void CheckServerState(SyncContext& c, ClientState& state) {
    const int temperature = protocol::GetTemperature(c.connection);
    ReportServerState(c, state, temperature, protocol::GetDiscSpace(c.connection));
}

// A server that has gone will never finish its rescan: do not poll it for an hour.
bool ConnectionLost(const protocol::ServerConnection& connection) {
    return !connection.session.connected.load() || !connection.session.socket || connection.session.socket->PeerHasClosed();
}

bool WaitForServerRescan(SyncContext& c, const CoreTiming& timing) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.rescanDoneLimitMs);
    protocol::PollBackOff backOff(timing.rescanDoneFirstPollMs, timing.rescanDonePollMs);
    for (;;) {
        if (protocol::RescanServerDone(c.connection)) return true;
        if (ShuttingDown(c) || ConnectionLost(c.connection) || std::chrono::steady_clock::now() >= deadline)
            return false;
        if (c.shutdown.WaitFor(backOff.Next())) return false;
    }
}

// Once the server has prepared its list: receives it; the path of the received file, whose
// digest has been checked, or nullopt. ready: the server has said it is ready already.
std::optional<std::string> ReceivePreparedList(SyncContext& c, const SessionEnvironment& environment, bool ready) {
    const bool fetched =
        ready ? protocol::ReceiveReadyToTemp(c.connection, kServerListName, protocol::kUnlistedSize,
                                             protocol::MakeUniqueName(0), protocol::ReceivedLine::Log, 0)
              : protocol::ReceiveToTemp(c.connection, kServerListName, protocol::kUnlistedSize,
                                        protocol::MakeUniqueName(0), protocol::ReceivedLine::Log, 0);
    if (!fetched) return std::nullopt;
    std::string received =
        protocol::TransferFilePath(environment.state.baseFolder, c.project.projectName, kServerListName, 0);
    // The list decides deletions: a damaged one must never be used.
    CMD5 md5;
    const std::string digest = md5.HashFile(received);
    if (digest.empty() || digest != c.connection.transfer.fileReadyDigest) {
        (void)platform::RemoveFile(received);
        return std::nullopt;
    }
    return received;
}

// Which list a session asks for, and whether the server's temperature and disc space come with it.
struct ListAsked {
    bool delta = false;
    std::string key{};
    bool serverState = false;
};

// Asks the server for a fresh list and receives it: the path of the received file, or nullopt.
// A server that takes requests before their answers gets the requests that do not wait for each
// other at once; any other gets them one by one, in the same order.
std::optional<std::string> FetchServerList(SyncContext& c, const SessionEnvironment& environment, const ListAsked& asked) {
    if (protocol::PipelinedStartInForce(c.connection)) {
        const protocol::ListFetchStart start = protocol::StartListFetch(
            c.connection, {.serverState = asked.serverState, .delta = asked.delta, .baseKey = asked.key,
                           .rescanLimitMs = environment.timing.rescanDoneLimitMs,
                           .rescanPollMs = environment.timing.rescanDonePollMs});
        if (asked.serverState) ReportServerState(c, environment.state, start.temperature, start.discPercent);
        if (!start.rescanStarted || !start.prepared) return std::nullopt;
        return ReceivePreparedList(c, environment, start.ready);
    }
    if (asked.serverState) CheckServerState(c, environment.state);
    if (!(asked.delta ? protocol::RescanServerDelta(c.connection, asked.key) : protocol::RescanServer(c.connection)))
        return std::nullopt;
    if (!WaitForServerRescan(c, environment.timing)) return std::nullopt;
    if (!protocol::PrepareXMLFile(c.connection)) return std::nullopt;
    return ReceivePreparedList(c, environment, false);
}

// The list the client holds that a folder delta may be asked against: the current server list,
// else the previous one, as long as it carries the key of the server's state it describes. The
// list this session has merged already is taken as it is in memory. isPrevious: the base read is
// also what the previous server list holds (after a complete session the two are copies).
std::optional<scan::ScanList> DeltaBase(SyncContext& c, std::string& key, bool& isPrevious) {
    isPrevious = false;
    if (c.serverList && !c.serverList->ListKey().empty()) {
        key = c.serverList->ListKey();
        return std::move(c.serverList);
    }
    c.serverList.reset();
    for (const std::string* path : {&c.paths.serverList, &c.paths.previousServerList}) {
        key = ListKeyOf(*path);
        if (key.empty()) continue;
        scan::ListReadResult read = scan::ScanList::Load(*path);
        // A base that cannot be read is none: the server sends the whole list for the key.
        if (read.list && read.list->ListKey() == key) {
            isPrevious = path == &c.paths.previousServerList || SameBytes(*path, c.paths.previousServerList);
            return std::move(read.list);
        }
        key.clear();
        return std::nullopt;
    }
    key.clear();
    return std::nullopt;
}

// The server sends only the folders that changed since the list the client holds; merged with
// that list they make the whole one. A delta that does not merge is asked for again against no
// list, which brings the whole list.
bool RefreshServerListByDelta(SyncContext& c, const SessionEnvironment& environment, bool serverState) {
    std::string key{};
    bool baseIsPrevious = false;
    std::optional<scan::ScanList> base = DeltaBase(c, key, baseIsPrevious);
    // The comparison takes the previous server list from here instead of reading it again.
    struct KeepPrevious {
        SyncContext& c;
        std::optional<scan::ScanList>& base;
        const bool& isPrevious;
        ~KeepPrevious() {
            if (isPrevious && base) c.previousServerList = std::move(base);
        }
    } keep{c, base, baseIsPrevious};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<std::string> received =
            FetchServerList(c, environment, {.delta = true, .key = key, .serverState = serverState && attempt == 0});
        if (!received) return false;
        MergeOutcome merged = MergeServerList(*received, base ? &*base : nullptr, c.paths.serverList);
        // A whole list is used as it came, as the plain protocol uses it (an unreadable one is
        // then told by the comparison).
        if (merged.result == MergeResult::Whole || merged.result == MergeResult::DeltaUnreadable) {
            (void)platform::RemoveFile(c.paths.serverList);
            if (!platform::RenameReplace(*received, c.paths.serverList)) return false;
            c.serverList = std::move(merged.list);
            return true;
        }
        (void)platform::RemoveFile(*received);
        if (merged.result == MergeResult::Merged) {
            c.serverList = std::move(merged.list);
            Log(c, LogLevel::Information,
                FormatText("%s '%s': %s: %s / %s", {Msg(c, slot::kProject), c.project.projectName,
                                                    Text(c, EngineText::DeltaListMerged),
                                                    std::to_string(merged.sentFolders), std::to_string(merged.folders)}));
            return true;
        }
        Log(c, LogLevel::Warning,
            FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.project.projectName, Text(c, EngineText::DeltaListUnmerged)}));
        key.clear();
        base.reset();
        baseIsPrevious = false;
    }
    return false;
}

// The scan was made by the rule of the server's last session; a server that answers another one
// now hashes and lists by that, and the tree is scanned again by it before anything is compared.
// false when that scan failed.
bool ScanBySessionRule(SyncContext& c, SessionEnvironment& environment) {
    const scan::ScanRule rule = SessionScanRule(c.connection);
    if (rule != environment.scanState.rule || !platform::Exists(c.paths.scanRule))
        (void)WriteScanRuleFile(c.paths.scanRule, rule);
    if (rule == environment.scanState.rule) return true;
    environment.scanState.rule = rule;
    const scan::ScanOutcome again = ScanProject(c, environment.scanState, environment.stop);
    environment.localTotalHash = again.Written() ? again.totalHash : std::string();
    return again.Written();
}

}  // namespace

SyncListPaths ListPathsOf(const std::string& baseFolder, const ProjectRecord& project) {
    const std::string config = baseFolder + platform::kPathSeparator + "Config" + platform::kPathSeparator;
    const std::string suffix = std::to_string(project.projectNumber) + "_" + project.projectName + ".xml";
    SyncListPaths paths;
    paths.localScan = config + "Scanresult_" + suffix;
    paths.serverList = config + "Server_" + suffix;
    paths.previousLocalScan = paths.localScan + ".old";
    paths.previousServerList = paths.serverList + ".old";
    paths.serverGeneration = config + "Generation_" + std::to_string(project.projectNumber) + "_" +
                             project.projectName + ".txt";
    paths.syncRecord = config + "SyncRecord_" + std::to_string(project.projectNumber) + "_" +
                       project.projectName + ".txt";
    paths.pendingTransfers = paths.syncRecord + ".pending";
    paths.scanRule = config + "ScanRule_" + std::to_string(project.projectNumber) + "_" + project.projectName + ".txt";
    paths.ignoreNote = config + "IgnoreRules_" + std::to_string(project.projectNumber) + "_" + project.projectName + ".txt";
    return paths;
}

bool RotateList(const std::string& path, const std::string& oldPath) {
    if (!platform::Exists(path)) return true;
    // A copy that breaks off half way must not stand as the previous state.
    const std::string part = oldPath + ".part";
    (void)platform::RemoveFile(part);
    if (!platform::CopyFile(path, part, platform::IfTargetExists::Replace)) {
        (void)platform::RemoveFile(part);
        return false;
    }
    return platform::RenameReplace(part, oldPath);
}

namespace {

// serverState: the server's temperature and disc space are asked for and reported first.
bool RefreshList(SyncContext& c, const SessionEnvironment& environment, bool serverState) {
    if (protocol::FolderDeltasInForce(c.connection)) return RefreshServerListByDelta(c, environment, serverState);
    // The file is replaced by one that the comparison reads.
    c.serverList.reset();
    const std::optional<std::string> received = FetchServerList(c, environment, {.serverState = serverState});
    if (!received) return false;
    (void)platform::RemoveFile(c.paths.serverList);
    return platform::RenameReplace(*received, c.paths.serverList);
}

}  // namespace

bool RefreshServerList(SyncContext& c, const SessionEnvironment& environment) {
    return RefreshList(c, environment, false);
}

bool RunSyncSession(SyncContext& c, SessionEnvironment& environment) {
    // A session starts with no transfers counted and nothing left over.
    c.counters = SyncCounters{};
    c.serverList.reset();
    c.previousServerList.reset();
    c.project.moreToDo.store(false);
    TrashOf(c).Purge(c.settings.trashDays);

    // Connect, agree the session key and log in; the reply carries the server's total hash.
    std::string serverHash;
    const protocol::SessionTexts texts{c.project.projectName, c.project.elementName, c.project.userName,
                                       c.project.UserPassword(), c.project.clientName};
    if (!protocol::OpenSession(c.connection, texts, LinkOf(c), protocol::SessionRole::Main, serverHash)) {
        // The refusal itself is only an information line; the cycle fails, and the user learns why.
        if (c.connection.reports.BackupRefused())
            Log(c, LogLevel::Warning,
                FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.project.projectName, Text(c, EngineText::ServerMakingBackup)}));
        return false;
    }
    const std::optional<protocol::ServerGeneration> seen = AnnouncedGeneration(c.connection);
    c.previousServerListVoid = seen && PreviousServerListIsVoid(c.paths.serverGeneration, *seen);
    if (c.previousServerListVoid)
        Log(c, LogLevel::Warning,
            FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.project.projectName, Text(c, EngineText::OtherServer)}));

    bool succeeded = false;
    bool limitReached = false;
    const bool scanned = ScanBySessionRule(c, environment);
    if (scanned && !environment.localTotalHash.empty() && serverHash == environment.localTotalHash &&
        c.foldersToCompare.Empty()) {
        // The server's total hash is the local one: both sides are in step.
        succeeded = true;
    } else if (scanned) {
        // The batch streams log in while the list travels and the trees are compared. Through
        // the relay each takes one of the connections the server keeps registered there, which
        // a session that has few files to move should not use up: they open per pass as needed.
        const bool early = !c.connection.context.shared.relayActive.load();
        BatchStreamPool streams(c, early ? c.settings.transferStreams - 1 : 0);
        if (early) {
            streams.Start();
            c.streams = &streams;
        }
        if (RefreshList(c, environment, true)) {
            const SyncFoldersResult result = SyncFolders(c);
            // Whatever follows needs them no more: they log out while the lists are fetched again.
            c.streams = nullptr;
            streams.Close();
            limitReached = result.moreToDo || c.counters.transfers >= kTransferLimit;
            if (result.succeeded && !result.mustStop && !ShuttingDown(c)) {
                // The transfers changed the server, and perhaps the local tree: a fresh server
                // list, and a fresh local scan where the comparison wrote into the tree, make the
                // lists that the next session compares against. A tree the session left alone
                // stands as scanned: what the user changed meanwhile is then a change since the
                // previous list, as it is, and not part of it.
                const bool rescanned = !result.localTreeChanged ||
                                       ScanProject(c, environment.scanState, environment.stop).Written();
                succeeded = rescanned && RefreshServerList(c, environment);
                // What the server now lists exactly as this session sent it is in step; nothing
                // else of this list enters the record, so another client's change made
                // meanwhile is still a change to the next session.
                // The downloads were recorded as they arrived: without an upload the fresh list
                // need not be read back.
                if (succeeded && c.record && !c.record->HasPendingUploads()) c.record->ClearPending();
                if (succeeded && c.record && c.record->HasPendingUploads()) {
                    if (!c.serverList) c.serverList = std::move(scan::ScanList::Load(c.paths.serverList).list);
                    if (c.serverList && !c.serverList->IsDelta())
                        ResolvePendingTransfers(*c.record, *c.serverList, nullptr, c.scannedAt);
                }
            }
            SaveSyncRecord(c);
        }
        c.streams = nullptr;
    }

    // The state the new previous lists will describe includes this session's own changes: asked
    // for once more at its end.
    std::optional<protocol::ServerGeneration> reached;
    if (seen && succeeded && !limitReached && !ShuttingDown(c) && protocol::GetExternalIP(c.connection))
        reached = AnnouncedGeneration(c.connection);

    // A pending password change is sent in every session that logged in, even one that failed.
    if (c.project.IsPasswordChangePending() && !ShuttingDown(c)) {
        if (protocol::ChangeUserPassword(c.connection, c.project.OldPassword(), c.project.NewPassword(),
                                         c.project.userName, c.project.projectName, LinkOf(c)))
            c.project.ClearPasswordChangePending();
    }
    // Log out unless the program is ending.
    if (!ShuttingDown(c)) protocol::Logout(c.connection, LinkOf(c), protocol::SessionRole::Main);

    // Only a complete session makes the current lists the previous ones; one that reached the
    // transfer limit leaves more to do for the next cycle.
    if (succeeded && !ShuttingDown(c) && !limitReached) {
        (void)RotateList(c.paths.localScan, c.paths.previousLocalScan);
        (void)RotateList(c.paths.serverList, c.paths.previousServerList);
        // The patterns that the new previous lists and the record were made under.
        if (c.ignoreRules) (void)WriteIgnoreNote(c.paths.ignoreNote, c.ignoreNote);
        if (reached) (void)protocol::WriteGenerationFile(c.paths.serverGeneration, *reached);
    }
    if (limitReached && !ShuttingDown(c)) c.project.moreToDo.store(true);
    // The tree as the session left it, against the record as the session has confirmed it.
    c.inStepLocalHash.clear();
    if (succeeded && !limitReached && c.localScanList && c.record) {
        c.foldersToCompare = FoldersNotInStep(*c.localScanList, &*c.record, c.recordInForce);
        if (c.foldersToCompare.Empty()) c.inStepLocalHash = c.localScanList->TotalHash();
    }
    // The next cycle scans again; a resident client holds no list between sessions.
    c.serverList.reset();
    c.previousServerList.reset();
    c.localScanList.reset();
    return succeeded;
}

}  // namespace quillet::sync
