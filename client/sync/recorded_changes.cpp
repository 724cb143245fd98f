#include "client/sync/recorded_changes.h"

#include "client/sync/project_record.h"
#include "client/sync/sync_context.h"
#include "client/sync/sync_log.h"
#include "platform/file_system.h"
#include "protocol/text_format.h"
#include "scan/list_time.h"

#include <chrono>

namespace quillet::sync {
namespace {

bool ServerAsRecorded(const SyncedState& recorded, const scan::ListFile& server) {
    if (!server.Time() || server.Time()->Value() != recorded.serverTime) return false;
    // Against our server a list entry of the same second with another length is another version.
    return !server.size || recorded.serverSize < 0 || *server.size == recorded.serverSize;
}

bool LocalAsRecorded(const SyncedState& recorded, const scan::ListFile& local) {
    if (local.stamp) return *local.stamp == recorded.local;
    return local.Time() && local.Time()->Value() == scan::ListTimeFromUnixNanos(recorded.local.modifiedNanos).Value();
}

// The record (or its pending notes) could not be written: said once per session.
void WarnNotSaved(SyncContext& c) {
    if (c.recordSaveFailed) return;
    c.recordSaveFailed = true;
    Log(c, protocol::LogLevel::Warning,
        protocol::FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.project.projectName,
                                             Text(c, EngineText::RecordNotSaved)}));
}

}  // namespace

std::int64_t UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<scan::FileStamp> StampOnDisc(const std::string& path, std::uint64_t listTime, std::int64_t size) {
    const auto st = platform::StatusOf(path);
    if (!st || !st->isRegular || scan::ListTimeFromUnixNanos(st->modifiedUnixNanos).Value() != listTime ||
        (size >= 0 && st->size != size))
        return std::nullopt;
    return scan::FileStamp{st->size, st->modifiedUnixNanos, st->changedUnixNanos, st->fileId};
}

void LoadSyncRecord(SyncContext& c) {
    if (c.record) return;
    c.record = SyncRecord::Load(c.paths.syncRecord, c.paths.pendingTransfers);
    c.recordInForce = c.record.has_value() && platform::Exists(c.paths.syncRecord);
    if (!c.record) {
        Log(c, protocol::LogLevel::Warning,
            protocol::FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.project.projectName,
                                                 Text(c, EngineText::RecordUnreadable)}));
        c.record.emplace();
        // Read as "nothing recorded": no file then counts as deleted on either side.
        c.recordInForce = false;
    }
}

scan::FileStamp StampOf(const scan::ListFile& local) {
    if (local.stamp) return *local.stamp;
    scan::FileStamp stamp;
    stamp.size = -1;
    if (local.Time()) stamp.modifiedNanos = scan::UnixNanosFromListTime(*local.Time());
    return stamp;
}

RecordedChange ChangeOf(const SyncedState* recorded, const scan::ListFile* local, const scan::ListFile* server) {
    RecordedChange change;
    change.recorded = recorded != nullptr;
    if (recorded == nullptr) {
        change.localChanged = local != nullptr;
        change.serverChanged = server != nullptr;
        return change;
    }
    change.localChanged = local == nullptr || !LocalAsRecorded(*recorded, *local);
    change.serverChanged = server == nullptr || !ServerAsRecorded(*recorded, *server);
    return change;
}

bool SameVersion(const scan::ListFile& local, const scan::ListFile& server) {
    if (!local.Time() || !server.Time() || local.Time()->Value() != server.Time()->Value()) return false;
    return !server.size || !local.stamp || *server.size == local.stamp->size;
}

FoldersToCompare FoldersNotInStep(const scan::ScanList& local, const SyncRecord* record, bool recordInForce) {
    FoldersToCompare result;
    if (record == nullptr || !recordInForce) {
        result.all = true;
        return result;
    }
    for (const scan::ListFolder& folder : local.Folders()) {
        for (const scan::ListFile& file : local.FilesOf(folder)) {
            const SyncedState* state = record->Find(folder.name, file.name);
            if (state == nullptr || !LocalAsRecorded(*state, file) || Unsettled(*state)) {
                result.folders.insert(folder.name);
                break;
            }
        }
    }
    return result;
}

void SeedFromPreviousLists(SyncRecord& record, const scan::ScanList& previousLocal,
                           const scan::ScanList& previousServer, const scan::ScanList& local) {
    for (const scan::ListFolder& folder : previousLocal.Folders()) {
        for (const scan::ListFile& before : previousLocal.FilesOf(folder)) {
            const scan::ListFile* server = previousServer.FindFile(folder.name, before.name);
            if (server == nullptr || !server->Time() || !before.Time()) continue;
            SyncedState state;
            state.serverTime = server->Time()->Value();
            state.serverSize = server->size.value_or(-1);
            const scan::ListFile* now = local.FindFile(folder.name, before.name);
            if (now != nullptr && now->Time() && now->Time()->Value() == before.Time()->Value()) {
                state.local = StampOf(*now);
            } else {
                // Changed since, or gone: a state that no file on disc has.
                state.local.size = -1;
                state.local.modifiedNanos = scan::UnixNanosFromListTime(*before.Time());
            }
            record.Set(folder.name, before.name, state);
        }
    }
}

void ResolvePendingTransfers(SyncRecord& record, const scan::ScanList& server, const scan::ScanList* local,
                             std::int64_t scannedAt) {
    for (const SyncRecord::Pending& p : record.PendingTransfers()) {
        if (p.download) {
            const scan::ListFile* file = local != nullptr ? local->FindFile(p.folder, p.name) : nullptr;
            if (file == nullptr || !file->stamp || !file->Time() || file->Time()->Value() != p.state.serverTime ||
                (p.state.serverSize >= 0 && file->stamp->size != p.state.serverSize))
                continue;
            SyncedState state = p.state;
            state.local = *file->stamp;
            state.recordedAt = scannedAt;
            record.Set(p.folder, p.name, state);
            continue;
        }
        const scan::ListFile* listed = server.FindFile(p.folder, p.name);
        if (listed != nullptr && ServerAsRecorded(p.state, *listed)) record.Set(p.folder, p.name, p.state);
    }
    record.ClearPending();
}

void FlushPendingTransfers(SyncContext& c) {
    if (c.record && !c.record->FlushPending(c.paths.pendingTransfers)) WarnNotSaved(c);
}

void SaveSyncRecord(SyncContext& c) {
    if (!c.record || (!c.record->Changed() && c.recordInForce)) return;
    if (c.record->Save(c.paths.syncRecord, c.paths.pendingTransfers)) {
        c.recordInForce = true;
        return;
    }
    WarnNotSaved(c);
}

}  // namespace quillet::sync
