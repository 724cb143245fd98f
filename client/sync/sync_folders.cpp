#include "client/sync/sync_folders.h"

#include "client/sync/conflict_keeper.h"
#include "client/sync/deletion_guard.h"
#include "scan/list_time.h"
#include "client/sync/local_files.h"
#include "client/sync/local_trash.h"
#include "client/sync/project_record.h"
#include "scan/scan_layout.h"
#include "scan/scan_filter.h"
#include "scan/scan_list.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_plan.h"
#include "client/sync/sync_transfers.h"
#include "platform/file_system.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::sync {
namespace {

using protocol::FormatText;
using protocol::LogLevel;

std::optional<std::uint64_t> VersionOf(const scan::ListFile* file) {
    if (file == nullptr || !file->Time()) return std::nullopt;
    return file->Time()->Value();
}

const scan::ListFile* FindIn(const std::optional<scan::ScanList>& list, const std::string& folder,
                             const std::string& name) {
    return list ? list->FindFile(folder, name) : nullptr;
}

// Whether a folder's hash is the same in the other list (a folder that list lacks always differs).
bool SameFolderHash(const scan::ListFolder& folder, const scan::ScanList& other) {
    const scan::ListFolder* match = other.FindFolder(folder.name);
    return match != nullptr && match->hash == folder.hash;
}

enum class Stop { None, Limit, Shutdown, Abort, Disconnected, Failed };

class Comparison {
public:
    Comparison(SyncContext& context, scan::ScanList& server, scan::ScanList& local,
               std::optional<scan::ScanList>& previousServer, std::optional<scan::ScanList>& previousLocal)
        : c_(context), server_(server), local_(local), previousServer_(previousServer),
          previousLocal_(previousLocal), filter_(context.project.folderFilters, context.project.fileFilters),
          lastMinute_(context.clock.Now().minute), trash_(TrashOf(context)) {}

    Stop Pass1() {
        for (const scan::ListFolder& folder : server_.Folders()) {
            if (Stop s = FolderStop(); s != Stop::None) return s;
            if (filter_.ExcludesFolderPath(folder.name) || SameFolderHash(folder, local_)) continue;
            for (const scan::ListFile& file : server_.FilesOf(folder)) {
                if (!file.Time()) break;  // a file without its times ends the folder's list
                if (Stop s = FileStop(); s != Stop::None) return s;
                if (filter_.MatchesFileFilter(file.name)) continue;
                if (!Twice([&] { return ServerFile(folder, file); })) return Stop::Failed;
            }
        }
        return FolderStop();
    }

    Stop Pass2() {
        for (const scan::ListFolder& folder : local_.Folders()) {
            if (Stop s = FolderStop(); s != Stop::None) return s;
            if (SameFolderHash(folder, server_)) continue;
            for (const scan::ListFile& file : local_.FilesOf(folder)) {
                if (Stop s = FileStop(); s != Stop::None) return s;
                if (!Twice([&] { return LocalFile(folder, file); })) return Stop::Failed;
            }
        }
        return FolderStop();
    }

    // The deletions both passes decided on, held back until now so that the guard sees them all.
    // false when they are to be held; the caller has already made sure the passes ran to their end.
    enum class Side { Server, Local };
    // The balloon comes once, when the guard begins to hold; the error line with every session.
    [[nodiscard]] bool DeletionsAllowed(Side side, bool confirmed, bool heldBefore) {
        const auto& pending = side == Side::Server ? serverDeletions_ : localDeletions_;
        const std::size_t files = side == Side::Server ? server_.FileCount() : local_.FileCount();
        if (confirmed || !ExceedsDeletionGuard(c_.settings, static_cast<std::int64_t>(pending.size()),
                                               static_cast<std::int64_t>(files)))
            return true;
        const std::string text = FormatText(
            "%s '%s': %s %s; %s \"%s\"",
            {Msg(c_, slot::kProject), c_.project.projectName, std::to_string(pending.size()),
             Text(c_, side == Side::Server ? EngineText::ServerDeletionsHeld : EngineText::LocalDeletionsHeld),
             Text(c_, EngineText::ConfirmDeletions), c_.project.projectName});
        Log(c_, LogLevel::Error, text);
        if (!heldBefore) c_.sink.PostErrorNotice(text);
        return false;
    }
    Stop CarryOutDeletions(Side side) {
        const auto& pending = side == Side::Server ? serverDeletions_ : localDeletions_;
        localTreeChanged = localTreeChanged || (side == Side::Local && !pending.empty());
        for (const PendingDeletion& d : pending) {
            if (Stop s = DeletionStop(); s != Stop::None) return s;
            const bool done = side == Side::Server
                                  ? Twice([&] { return DeleteOnServer(c_, d.folder->name, d.file->name); })
                                  : Twice([&] { return DeleteLocal(*d.folder, *d.file); });
            if (!done) return Stop::Failed;
        }
        return Stop::None;
    }

    std::int32_t decisions = 0;
    std::int32_t transfers = 0;
    bool localTreeChanged = false;

private:
    struct PendingDeletion {
        const scan::ListFolder* folder;  // both point into the lists, which outlive the comparison
        const scan::ListFile* file;
    };

    Stop DeletionStop() {
        if (c_.shutdown.IsSet()) return Stop::Shutdown;
        if (c_.slots.transferAbort.load()) return Stop::Abort;
        return c_.connection.connected.load() ? Stop::None : Stop::Disconnected;
    }

    bool DeleteLocal(const scan::ListFolder& folder, const scan::ListFile& file) {
        const auto path = PathOf(folder.name, file.name);
        if (!path) return true;
        if (!StillAsScanned(*path, &file)) {
            WarnChanged(folder.name, file.name);
            return true;
        }
        // Into the trash, never simply removed: the user can bring it back from there.
        if (!trash_.MoveIn(*path, folder.name, file.name)) {
            Log(c_, LogLevel::Warning,
                FormatText("%s: %s\\%s", {Text(c_, EngineText::NotKeptInTrash), folder.name, file.name}));
            return true;
        }
        RemoveEmptyFolders(c_.project.rootFolder, folder.name);
        const std::string line = FormatText("%s '%s' - %s: %s\\%s",
                                            {Msg(c_, slot::kProject), c_.project.projectName,
                                             Msg(c_, slot::kDeletedLocalFile), folder.name, file.name});
        c_.sink.PostLogLine({line, LogLevel::Information});
        c_.sink.PostUserLogLine({line, LogLevel::Information});
        return true;
    }

    Stop FileStop() {
        KeepAliveOnMinute();
        if (c_.counters.transfers >= kTransferLimit) return Stop::Limit;
        if (c_.shutdown.IsSet()) return Stop::Shutdown;
        if (c_.slots.transferAbort.load()) return Stop::Abort;
        return Stop::None;
    }
    Stop FolderStop() {
        if (Stop s = FileStop(); s != Stop::None) return s;
        return c_.connection.connected.load() ? Stop::None : Stop::Disconnected;
    }

    // A decision that fails is tried once more.
    template <typename Decide>
    bool Twice(Decide decide) {
        ++decisions;
        ++c_.counters.decisions;
        return decide() || decide();
    }

    void KeepAliveOnMinute() {
        const int minute = c_.clock.Now().minute;
        if (minute == lastMinute_) return;
        lastMinute_ = minute;
        SendKeepAliveFrame(c_.connection);
    }

    // Batched files do not count towards the session's transfer limit: they cost no pause.
    void CountTransfer(std::int64_t size) {
        ++transfers;
        if (!Batched(c_, size)) ++c_.counters.transfers;
    }

    // The local version of a file to the server, with its length as it is now.
    bool SendLocal(const std::string& folder, const std::string& name, const std::string& path,
                   std::uint64_t version) {
        const std::int64_t length = LocalFileLength(path);
        CountTransfer(length);
        return Upload(c_, folder, name, length, static_cast<std::int64_t>(version));
    }

    void Warn(int textSlot, const std::string& folder, const std::string& name) {
        Log(c_, LogLevel::Warning, FormatText("%s: %s\\%s", {Msg(c_, textSlot), folder, name}));
    }
    void WarnChanged(const std::string& folder, const std::string& name) {
        Log(c_, LogLevel::Warning,
            FormatText("%s: %s\\%s", {Text(c_, EngineText::ChangedSinceScan), folder, name}));
    }
    std::optional<std::string> PathOf(const std::string& folder, const std::string& name) {
        auto path = LocalFilePath(c_.project.rootFolder, folder, name);
        if (!path)
            Log(c_, LogLevel::Warning,
                FormatText("%s: %s\\%s", {Text(c_, EngineText::UnsafeName), folder, name}));
        return path;
    }

    bool ServerFile(const scan::ListFolder& folder, const scan::ListFile& file) {
        const auto path = PathOf(folder.name, file.name);
        if (!path) return true;
        const scan::ListFile* scanned = local_.FindFile(folder.name, file.name);
        ServerFileFacts facts;
        facts.serverVersion = file.Time()->Value();
        facts.writable = folder.writable;
        facts.locked = platform::IsLockedForWriting(*path);
        facts.localVersion = VersionOf(scanned);
        facts.previousLocalVersion = VersionOf(FindIn(previousLocal_, folder.name, file.name));
        facts.previousServerVersion = VersionOf(FindIn(previousServer_, folder.name, file.name));
        facts.previousLocalLoaded = previousLocal_.has_value();
        facts.previousServerLoaded = previousServer_.has_value();
        const std::int64_t serverTime = static_cast<std::int64_t>(facts.serverVersion);
        const SyncAction action = DecideServerFile(facts);
        const bool conflict = ChangedOnBothSides(facts, action);

        switch (action) {
        case SyncAction::Nothing:
            return true;
        case SyncAction::SkipLocked:
            WarnLockedFile(c_, *path, folder.name, file.name);
            return true;
        case SyncAction::NoWriteAccess:
            Warn(slot::kNoWriteAccess, folder.name, file.name);
            return true;
        case SyncAction::Download:
        case SyncAction::DownloadNew:
            // Only a local file that is still as the scan saw it (or still absent) is replaced.
            if (!StillAsScanned(*path, scanned)) {
                WarnChanged(folder.name, file.name);
                return true;
            }
            localTreeChanged = true;
            if (conflict && !KeepLocalVersion(c_, folder.name, *scanned)) return false;
            if (scanned == nullptr && !MakeFolderPath(c_.project.rootFolder, folder.name)) {
                Log(c_, LogLevel::Error,
                    FormatText("%s: %s\\%s", {Msg(c_, slot::kUnableToSetUpFolders), c_.project.rootFolder, folder.name}));
                return false;
            }
            CountTransfer(file.size.value_or(0));
            return Download(c_, folder.name, file.name, file.size.value_or(0), serverTime, scanned);
        case SyncAction::Upload:
            localTreeChanged = localTreeChanged || conflict;  // the server's version is kept beside it
            if (conflict && !KeepServerVersion(c_, folder.name, file)) return false;
            return SendLocal(folder.name, file.name, *path, *facts.localVersion);
        case SyncAction::DeleteOnServer:
            serverDeletions_.push_back({&folder, &file});
            return true;
        case SyncAction::DeleteLocal:
            break;
        }
        return true;
    }

    bool LocalFile(const scan::ListFolder& folder, const scan::ListFile& file) {
        const auto path = PathOf(folder.name, file.name);
        if (!path) return true;
        LocalFileFacts facts;
        facts.localVersion = VersionOf(&file);
        facts.writable = server_.IsFolderWritable(folder.name);
        facts.locked = platform::IsLockedForWriting(*path);
        facts.onServer = server_.FindFile(folder.name, file.name) != nullptr;
        facts.previousServerLoaded = previousServer_.has_value();
        facts.inPreviousServer = FindIn(previousServer_, folder.name, file.name) != nullptr;
        facts.previousLocalVersion = VersionOf(FindIn(previousLocal_, folder.name, file.name));

        switch (DecideLocalFile(facts)) {
        case SyncAction::SkipLocked:
            WarnLockedFile(c_, *path, folder.name, file.name);
            return true;
        case SyncAction::NoWriteAccess:
            Warn(slot::kNoWriteAccess, folder.name, file.name);
            return true;
        case SyncAction::Upload:
            if (!facts.localVersion) return true;  // a scan entry without its time cannot be sent
            return SendLocal(folder.name, file.name, *path, *facts.localVersion);
        case SyncAction::DeleteLocal:
            localDeletions_.push_back({&folder, &file});
            return true;
        case SyncAction::Nothing:
        case SyncAction::Download:
        case SyncAction::DownloadNew:
        case SyncAction::DeleteOnServer:
            break;
        }
        return true;
    }

    SyncContext& c_;
    scan::ScanList& server_;
    scan::ScanList& local_;
    std::optional<scan::ScanList>& previousServer_;
    std::optional<scan::ScanList>& previousLocal_;
    const scan::ScanFilter filter_;  // the rules by which the local scan left folders and files out
    int lastMinute_;
    const LocalTrash trash_;
    std::vector<PendingDeletion> serverDeletions_;
    std::vector<PendingDeletion> localDeletions_;
};

std::optional<scan::ScanList> LoadOptional(const std::string& path) {
    if (!platform::Exists(path)) return std::nullopt;
    scan::ListReadResult read = scan::ScanList::Load(path);
    return std::move(read.list);
}

void LogListWarnings(SyncContext& context, const scan::ScanList& list) {
    for (const scan::ListWarning& w : list.Warnings())
        Log(context, LogLevel::Warning,
            FormatText(w.filename.empty() ? "%s: %s" : "%s: %s\\%s",
                       {Text(context, EngineText::UnsafeName), w.foldername, w.filename}));
}

void LogUnreadable(SyncContext& context, int textSlot) {
    Log(context, LogLevel::Warning, FormatText("%s: '%s'", {Msg(context, textSlot), context.project.projectName}));
}

}  // namespace

SyncFoldersResult SyncFolders(SyncContext& context) {
    SyncFoldersResult result;
    // The lists the session has just written are held in memory; any other is read.
    if (!context.serverList) context.serverList = std::move(scan::ScanList::Load(context.paths.serverList).list);
    // A folder delta holds no files for its unchanged folders: compared as it stands, they would
    // read as deleted on the server. Only the merged list may be compared.
    if (!context.serverList || context.serverList->IsDelta()) {
        context.serverList.reset();
        LogUnreadable(context, slot::kUnableToReadServerXml);
        return result;
    }
    if (!context.localScanList) context.localScanList = std::move(scan::ScanList::Load(context.paths.localScan).list);
    if (!context.localScanList) {
        LogUnreadable(context, slot::kUnableToReadClientXml);
        return result;
    }
    scan::ScanList& server = *context.serverList;
    scan::ScanList& local = *context.localScanList;
    if (server.TotalHash() == local.TotalHash()) {
        result.succeeded = true;
        return result;
    }
    LogListWarnings(context, server);
    std::optional<scan::ScanList> previousServer = context.previousServerList
                                                        ? std::move(context.previousServerList)
                                                        : LoadOptional(context.paths.previousServerList);
    context.previousServerList.reset();
    if (context.previousServerListVoid) previousServer.reset();
    std::optional<scan::ScanList> previousLocal = LoadOptional(context.paths.previousLocalScan);
    context.slots.transferAbort.store(false);

    // What the user confirmed is used by this comparison, once; held deletions are found again.
    const unsigned confirmed = context.project.confirmedDeletions.exchange(0);
    const unsigned heldBefore = context.project.heldDeletions.load();
    unsigned held = 0;

    // An empty root where the last scan held files looks exactly like a removed disc or a share
    // that is not connected; read as "the user deleted everything" it would empty the server.
    if (local.FileCount() == 0 && previousLocal && previousLocal->FileCount() > 0 && !(confirmed & guard::kEmptyRoot)) {
        const std::string text =
            FormatText("%s '%s': %s; %s \"%s\"", {Msg(context, slot::kProject), context.project.projectName,
                                                  Text(context, EngineText::EmptyRoot),
                                                  Text(context, EngineText::ConfirmEmptyRoot), context.project.projectName});
        Log(context, LogLevel::Error, text);
        if (!(heldBefore & guard::kEmptyRoot)) context.sink.PostErrorNotice(text);
        context.project.heldDeletions.store(guard::kEmptyRoot);
        result.emptyRootRefused = true;
        return result;
    }

    Comparison comparison(context, server, local, previousServer, previousLocal);
    // A batched or waiting file that failed twice is a failed decision, found when its pass's
    // queues ran.
    const auto queuesFailed = [&context](Stop s) {
        return s == Stop::None && context.counters.queuedFailures > 0 ? Stop::Failed : s;
    };
    context.counters.queuedFailures = 0;
    Stop stop = comparison.Pass1();
    WaitForIdleSlots(context);
    stop = queuesFailed(stop);
    if (stop != Stop::Failed) {
        stop = comparison.Pass2();
        WaitForIdleSlots(context);
        stop = queuesFailed(stop);
    }
    // Deletions follow only a comparison that ran to its end.
    const bool compared = stop == Stop::None && !context.slots.transferAbort.load();
    if (compared) {
        const bool confirmedLarge = (confirmed & guard::kLargeDeletion) != 0;
        for (const auto side : {Comparison::Side::Server, Comparison::Side::Local}) {
            if (!comparison.DeletionsAllowed(side, confirmedLarge, (heldBefore & guard::kLargeDeletion) != 0)) {
                held |= guard::kLargeDeletion;
                continue;
            }
            if (stop = comparison.CarryOutDeletions(side); stop != Stop::None) break;
        }
        context.project.heldDeletions.store(held);
    } else {
        context.project.confirmedDeletions.fetch_or(confirmed);  // not used: kept for the next session
    }
    result.decisions = comparison.decisions;
    result.transfers = comparison.transfers;
    result.localTreeChanged = comparison.localTreeChanged;
    result.moreToDo = context.counters.transfers >= kTransferLimit;
    // A parallel transfer that could not log in may have set the flag after the last check.
    const bool aborted = stop == Stop::Abort || context.slots.transferAbort.load();
    result.mustStop = aborted || stop == Stop::Shutdown || stop == Stop::Disconnected;
    result.deletionsHeld = held != 0;
    result.succeeded = stop != Stop::Failed && !aborted && held == 0;
    return result;
}

}  // namespace quillet::sync
