#include "client/sync/sync_folders.h"

#include "client/sync/conflict_keeper.h"
#include "client/sync/deletion_guard.h"
#include "client/sync/ignore_file.h"
#include "scan/list_time.h"
#include "client/sync/local_files.h"
#include "client/sync/local_trash.h"
#include "client/sync/move_sources.h"
#include "client/sync/probe_ahead.h"
#include "client/sync/project_record.h"
#include "client/sync/recorded_changes.h"
#include "scan/scan_layout.h"
#include "scan/scan_filter.h"
#include "scan/scan_list.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_plan.h"
#include "client/sync/sync_transfers.h"
#include "platform/file_system.h"
#include "protocol/batch_changes.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::sync {
namespace {

// Files the second pass looks at before the looks are taken ahead of it, and by how many threads.
constexpr std::size_t kProbedAheadFrom = 256;
constexpr int kProbeThreads = 4;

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

// Paused: the user paused the project; the session ends after the files under way, like a shutdown.
enum class Stop { None, Limit, Shutdown, Abort, Disconnected, Failed, Paused };

constexpr std::uint64_t kListSecond = 10000000;  // one second in list time units

std::string ChildPath(const std::string& folder, const std::string& name) {
    return folder == scan::layout::kRootFolderName ? name : folder + scan::layout::kFoldernameSeparator + name;
}

// The folders above path (backslashes), nearest last: "a\b\c" gives "a" and "a\b".
std::vector<std::string> Ancestors(const std::string& path) {
    std::vector<std::string> out;
    for (std::size_t at = path.find(scan::layout::kFoldernameSeparator); at != std::string::npos;
         at = path.find(scan::layout::kFoldernameSeparator, at + 1))
        out.push_back(path.substr(0, at));
    return out;
}

// The Foldername and the name of the entry at path (backslashes).
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t at = path.rfind(scan::layout::kFoldernameSeparator);
    if (at == std::string::npos) return {std::string(scan::layout::kRootFolderName), path};
    return {path.substr(0, at), path.substr(at + 1)};
}

class Comparison {
public:
    Comparison(SyncContext& context, scan::ScanList& server, scan::ScanList& local,
               std::optional<scan::ScanList>& previousServer, std::optional<scan::ScanList>& previousLocal)
        : c_(context), server_(server), local_(local), previousServer_(previousServer),
          previousLocal_(previousLocal), filter_(context.project.folderFilters, context.project.fileFilters),
          ignore_(context.ignoreRules && !context.ignoreRules->Empty() ? context.ignoreRules.get() : nullptr),
          previousIgnore_(ReadIgnoreNote(context.paths.ignoreNote)), lastMinute_(context.clock.Now().minute),
          trash_(TrashOf(context)), record_(*context.record),
          byRecord_(context.recordInForce && !context.previousServerListVoid) {}

    Stop Pass1() {
        for (const scan::ListFolder& folder : server_.Folders()) {
            if (Stop s = FolderStop(); s != Stop::None) return s;
            if (filter_.ExcludesFolderPath(folder.name) ||
                (SameFolderHash(folder, local_) && !c_.foldersToCompare.Contains(folder.name)))
                continue;
            const auto ignoreState = IgnoreStateOf(folder.name);
            if (!ignoreState) continue;  // an ignored folder: left alone on both sides
            compared.insert(folder.name);
            for (const scan::ListFile& file : server_.FilesOf(folder)) {
                if (!file.Time()) break;  // a file without its times ends the folder's list
                if (Stop s = FileStop(); s != Stop::None) return s;
                if (filter_.MatchesFileFilter(file.name) || Ignored(*ignoreState, file.name)) continue;
                if (!Twice([&] { return ServerFile(folder, file); })) return Stop::Failed;
            }
        }
        return FolderStop();
    }

    // The local files the second pass will look at before it sends them: those the server does
    // not list, in compared folders. Looked at ahead by a few threads where there are many.
    void ProbeAheadOfPass2() {
        std::vector<std::string> paths;
        for (const scan::ListFolder& folder : local_.Folders()) {
            if (SameFolderHash(folder, server_) && !c_.foldersToCompare.Contains(folder.name)) continue;
            const auto ignoreState = IgnoreStateOf(folder.name);
            if (!ignoreState) continue;
            for (const scan::ListFile& file : local_.FilesOf(folder)) {
                if (Ignored(*ignoreState, file.name) || server_.FindFile(folder.name, file.name) != nullptr) continue;
                if (auto path = LocalFilePath(c_.project.rootFolder, folder.name, file.name)) paths.push_back(std::move(*path));
            }
        }
        if (paths.size() >= kProbedAheadFrom) probeAhead_.emplace(std::move(paths), kProbeThreads);
    }

    Stop Pass2() {
        ProbeAheadOfPass2();
        for (const scan::ListFolder& folder : local_.Folders()) {
            if (Stop s = FolderStop(); s != Stop::None) return s;
            if (SameFolderHash(folder, server_) && !c_.foldersToCompare.Contains(folder.name)) continue;
            // The scan left ignored files out already; a list read back may be older than the patterns.
            const auto ignoreState = IgnoreStateOf(folder.name);
            if (!ignoreState) continue;
            compared.insert(folder.name);
            for (const scan::ListFile& file : local_.FilesOf(folder)) {
                if (Stop s = FileStop(); s != Stop::None) return s;
                if (Ignored(*ignoreState, file.name)) continue;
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
        if (confirmed || pending.empty()) return true;
        // Ignored files are no part of either side: the local scan holds none, the server's are not counted.
        const std::size_t files = side == Side::Server ? ServerFilesInView() : local_.FileCount();
        if (!ExceedsDeletionGuard(c_.settings, static_cast<std::int64_t>(pending.size()),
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
        if (side == Side::Server && !pending.empty() && BatchedChanges(c_)) return CarryOutServerDeletionsInBatch();
        for (const PendingDeletion& d : pending) {
            if (Stop s = DeletionStop(); s != Stop::None) return s;
            const bool done = side == Side::Server
                                  ? Twice([&] { return DeleteOnServer(c_, d.folder->name, d.file->name); })
                                  : Twice([&] { return DeleteLocal(*d.folder, *d.file); });
            if (!done) return Stop::Failed;
            if (side == Side::Server) {
                deletedOnServer_.insert(ChildPath(d.folder->name, d.file->name));
                record_.Erase(d.folder->name, d.file->name);
            }
        }
        return Stop::None;
    }

    // The moves the passes found, in one batch of changes, before the deletions are counted: a
    // moved file is no deletion on either side. This PC's moves are made on the server (it checks
    // that the file there is still the version moved, and that the new name is free); another
    // PC's are carried out here as a rename once the server has confirmed that its file holds the
    // bytes of the local one. What is not a move after all is sent, fetched or deleted as usual;
    // a new name that another PC took meanwhile leaves both files for the next session, which
    // treats them as a conflict. true when transfers were started (the caller awaits them).
    bool CarryOutMoves() {
        if (ownMoves_.empty() && othersMoves_.empty()) return false;
        std::vector<protocol::FileChangeRequest> requests;
        for (const OwnMove& m : ownMoves_) {
            const PendingDeletion& from = serverDeletions_[m.deletion];
            requests.push_back({protocol::FileChangeRequest::Kind::Move, from.folder->name, from.file->name,
                                m.folder->name, m.file->name, m.digest});
        }
        for (OthersMove& m : othersMoves_) {
            const auto path = LocalFilePath(c_.project.rootFolder, m.localFolder->name, m.localFile->name);
            KeepAliveOnMinute();
            m.digest = path ? DigestOfFile(*path) : std::string();
            requests.push_back({protocol::FileChangeRequest::Kind::Compare, m.folder->name, m.file->name, {}, {},
                                m.digest});
        }
        const std::vector<protocol::batch::FileResult> results = protocol::ChangeBatch(c_.connection, requests);
        bool started = false;
        std::unordered_set<std::size_t> settled;  // deletions a move replaced
        for (std::size_t i = 0; i < ownMoves_.size(); ++i) {
            const OwnMove& m = ownMoves_[i];
            const PendingDeletion& from = serverDeletions_[m.deletion];
            if (results[i] == protocol::batch::FileResult::Stored) {
                RecordMove(from.folder->name, from.file->name, m.folder->name, StampOf(*m.file), *m.file);
                deletedOnServer_.insert(ChildPath(from.folder->name, from.file->name));
                settled.insert(m.deletion);
            } else if (results[i] == protocol::batch::FileResult::Exists) {
                Warn(EngineText::NameClash, m.folder->name, m.file->name);
                settled.insert(m.deletion);
            } else if (const auto path = PathOf(m.folder->name, m.file->name)) {
                started = SendLocal(m.folder->name, *m.file, *path, nullptr) || started;
            }
        }
        for (std::size_t i = 0; i < othersMoves_.size(); ++i) {
            const OthersMove& m = othersMoves_[i];
            const bool same = !m.digest.empty() && results[ownMoves_.size() + i] == protocol::batch::FileResult::Stored;
            if (!(same && RenameLocally(m))) started = FetchNew(*m.folder, *m.file) || started;
        }
        std::vector<PendingDeletion> left;
        for (std::size_t i = 0; i < serverDeletions_.size(); ++i)
            if (settled.count(i) == 0) left.push_back(serverDeletions_[i]);
        serverDeletions_ = std::move(left);
        ownMoves_.clear();
        othersMoves_.clear();
        return started;
    }

    // The server's deletions in one batch of changes, pipelined: one round trip in all instead of
    // one for each file. A deletion that fails there is tried once more by itself, as a single
    // deletion is tried twice.
    Stop CarryOutServerDeletionsInBatch() {
        if (Stop s = DeletionStop(); s != Stop::None) return s;
        std::vector<protocol::FileChangeRequest> requests;
        requests.reserve(serverDeletions_.size());
        for (const PendingDeletion& d : serverDeletions_)
            requests.push_back({protocol::FileChangeRequest::Kind::Delete, d.folder->name, d.file->name, {}, {}, {}});
        decisions += static_cast<std::int32_t>(requests.size());
        c_.counters.decisions += static_cast<std::int32_t>(requests.size());
        const std::vector<protocol::batch::FileResult> results = protocol::ChangeBatch(c_.connection, requests);
        for (std::size_t i = 0; i < serverDeletions_.size(); ++i) {
            const PendingDeletion& d = serverDeletions_[i];
            // Refused for lack of write access is handled, as for a single deletion.
            bool done = results[i] == protocol::batch::FileResult::Stored ||
                        results[i] == protocol::batch::FileResult::NoWriteAccess;
            if (!done) {
                if (Stop s = DeletionStop(); s != Stop::None) return s;
                done = DeleteOnServer(c_, d.folder->name, d.file->name);
            }
            if (!done) return Stop::Failed;
            deletedOnServer_.insert(ChildPath(d.folder->name, d.file->name));
            record_.Erase(d.folder->name, d.file->name);
        }
        return Stop::None;
    }

    // The transfers that a file or folder of the same name on the way held back, now that the
    // deletions are done: each goes ahead when the way is clear, else it is skipped with a warning.
    //
    // Where both sides changed and a file still meets a folder of its name, the folder keeps the
    // name on every side and the file is kept beside it under its conflict copy name: nothing is
    // lost and every client comes to the same tree.
    // false when nothing was held.
    bool CarryOutHeldTransfers() {
        if (heldDownloads_.empty() && heldUploads_.empty()) return false;
        for (const HeldDownload& h : heldDownloads_) {
            if (DeletionStop() != Stop::None) return true;
            const auto path = LocalFilePath(c_.project.rootFolder, h.folder->name, h.file->name);
            if (!path) continue;
            auto standing = platform::StatusOf(*path);
            clearFolders_.clear();  // the deletions may have cleared the way
            madeFolders_.clear();
            if (standing && standing->isFolder && HeldByIgnored(ChildPath(h.folder->name, h.file->name), *path)) {
                // What is ignored is never a reason to delete the server's file.
                Warn(EngineText::NameClash, h.folder->name, h.file->name);
                continue;
            }
            if (standing && standing->isFolder) {
                // The server's file gives way to the local folder.
                if (KeepServerVersion(c_, h.folder->name, *h.file) &&
                    DeleteOnServer(c_, h.folder->name, h.file->name)) {
                    deletedOnServer_.insert(ChildPath(h.folder->name, h.file->name));
                    record_.Erase(h.folder->name, h.file->name);
                    localTreeChanged = true;
                } else {
                    Warn(EngineText::NameClash, h.folder->name, h.file->name);
                }
                continue;
            }
            if (!MoveBlockingFileAside(h.folder->name) || (standing && !standing->isRegular) ||
                LocalFileOnTheWay(h.folder->name) || !MakeFolderPath(c_.project.rootFolder, h.folder->name)) {
                Warn(EngineText::NameClash, h.folder->name, h.file->name);
                continue;
            }
            localTreeChanged = true;
            (void)StartDownload(*h.folder, *h.file, nullptr);
        }
        for (const HeldUpload& h : heldUploads_) {
            if (DeletionStop() != Stop::None) return true;
            const auto path = PathOf(h.folder->name, h.file->name);
            // Moved aside above: its copy goes up as a new file with the next session.
            if (!path || !platform::StatusOf(*path)) continue;
            if (ServerClash(h.folder->name, h.file->name, true)) {
                Warn(EngineText::NameClash, h.folder->name, h.file->name);
                continue;
            }
            if (h.file->Time()) (void)SendLocal(h.folder->name, *h.file, *path, nullptr);
        }
        return true;
    }

    // A local file where the server keeps a folder on the way to folder: kept as its conflict
    // copy and moved into the trash, so that the folder can be made. false when a file stays on
    // the way (a link, or one that could not be kept).
    bool MoveBlockingFileAside(const std::string& folder) {
        for (const std::string& above : Ancestors(folder + scan::layout::kFoldernameSeparator)) {
            const auto path = LocalFolderPath(c_.project.rootFolder, above);
            const auto st = path ? platform::StatusOf(*path) : std::nullopt;
            if (!st || st->isFolder) continue;
            const auto [parent, name] = SplitPath(above);
            const scan::ListFile* scanned = local_.FindFile(parent, name);
            if (!st->isRegular || scanned == nullptr || !StillAsScanned(*path, scanned) ||
                !KeepLocalVersion(c_, parent, *scanned) || !trash_.MoveIn(*path, parent, name))
                return false;
            record_.Erase(parent, name);
            return true;
        }
        return true;
    }

    // The downloads of this comparison whose files now stand as the server listed them are in
    // step; one that did not arrive, or that the user changed meanwhile, keeps its old entry.
    void RecordArrivals() {
        const std::int64_t now = UnixSecondsNow();
        for (const Arrival& a : arrivals_) {
            const auto path = LocalFilePath(c_.project.rootFolder, a.folder, a.name);
            const auto stamp = path ? StampOnDisc(*path, a.serverTime, a.serverSize) : std::nullopt;
            if (!stamp) continue;
            SyncedState state;
            state.local = *stamp;
            state.serverTime = a.serverTime;
            state.serverSize = a.serverSize;
            state.recordedAt = now;
            record_.Set(a.folder, a.name, state);
        }
        arrivals_.clear();
        // A local version kept beside a download that brought the very same bytes is no second
        // version: the copy goes.
        for (const KeptCopy& k : keptCopies_) {
            const auto path = LocalFilePath(c_.project.rootFolder, k.folder, k.name);
            if (path && SameBytes(k.copy, *path)) (void)platform::RemoveFile(k.copy);
        }
        keptCopies_.clear();
    }

    std::int32_t decisions = 0;
    std::int32_t transfers = 0;
    bool localTreeChanged = false;
    // The folders the passes looked into, by Foldername.
    std::unordered_set<std::string> compared;

private:
    struct PendingDeletion {
        const scan::ListFolder* folder;  // both point into the lists, which outlive the comparison
        const scan::ListFile* file;
    };
    using HeldDownload = PendingDeletion;  // a server file whose folder path a local file blocks
    using HeldUpload = PendingDeletion;    // a local file whose name or folder path the server uses
    struct KeptCopy {
        std::string folder;
        std::string name;
        std::string copy;  // the local path of the kept version
    };
    struct Arrival {
        std::string folder;
        std::string name;
        std::uint64_t serverTime = 0;
        std::int64_t serverSize = -1;
    };
    struct OwnMove {
        std::size_t deletion;  // in serverDeletions_: the file's old name
        const scan::ListFolder* folder;
        const scan::ListFile* file;  // the local file under its new name
        std::string digest;
    };
    struct OthersMove {
        const scan::ListFolder* folder;  // the server's file under its new name
        const scan::ListFile* file;
        const scan::ListFolder* localFolder;  // the local file under its old name
        const scan::ListFile* localFile;
        std::string digest;  // of the local file, taken when the passes are done
    };

    // The folder's state under the ignore patterns; nullopt when it is ignored. Without patterns
    // every folder has the empty state.
    std::optional<scan::IgnoreRules::FolderState> IgnoreStateOf(const std::string& folder) const {
        if (ignore_ == nullptr) return scan::IgnoreRules::FolderState{};
        return ignore_->StateOf(folder);
    }
    bool Ignored(const scan::IgnoreRules::FolderState& folder, const std::string& name) const {
        return ignore_ != nullptr && ignore_->IgnoresFile(folder, name);
    }
    // Ignored by the patterns of the last complete session, and not by these: what the record and
    // the previous lists say of it dates from before it was ignored, so nothing of it is deleted.
    bool NoLongerIgnored(const std::string& folder, const std::string& name) const {
        return previousIgnore_->IgnoresFileIn(folder, name);
    }
    // Whether the local folder at relative (path on disc) is there for ignored things only: it is
    // ignored itself, or everything it holds now (this comparison's deletions done) is.
    bool HeldByIgnored(const std::string& relative, const std::string& path) const {
        if (ignore_ == nullptr) return false;
        const auto state = ignore_->StateOf(relative);
        if (!state) return true;
        bool any = false;
        return OnlyIgnoredBelow(path, *state, any) && any;
    }
    // any: set when the folder holds something ignored. Empty folders below it hold nothing: a
    // folder of them gives way to the server's file as an empty one does.
    bool OnlyIgnoredBelow(const std::string& path, const scan::IgnoreRules::FolderState& state, bool& any) const {
        const auto entries = platform::ListFolderEntries(path);
        if (!entries) return false;
        for (const platform::FolderEntry& e : *entries) {
            if (e.kind == platform::EntryKind::File && ignore_->IgnoresFile(state, e.name)) {
                any = true;
                continue;
            }
            if (e.kind != platform::EntryKind::Folder) return false;
            const auto inside = ignore_->EnterFolder(state, e.name);
            if (!inside) {
                any = true;  // an ignored folder
                continue;
            }
            if (!OnlyIgnoredBelow(path + platform::kPathSeparator + e.name, *inside, any)) return false;
        }
        return true;
    }
    std::size_t ServerFilesInView() const {
        if (ignore_ == nullptr) return server_.FileCount();
        std::size_t count = 0;
        for (const scan::ListFolder& folder : server_.Folders()) {
            const auto state = ignore_->StateOf(folder.name);
            if (!state) continue;
            for (const scan::ListFile& file : server_.FilesOf(folder))
                if (!ignore_->IgnoresFile(*state, file.name)) ++count;
        }
        return count;
    }

    void Warn(EngineText text, const std::string& folder, const std::string& name) {
        Log(c_, LogLevel::Warning, FormatText("%s: %s\\%s", {Text(c_, text), folder, name}));
    }

    // Whether the server holds a file on the way to folder\name, or a folder of that name;
    // afterDeletions: what this comparison deleted on the server no longer counts.
    bool ServerClash(const std::string& folder, const std::string& name, bool afterDeletions) {
        const std::string path = ChildPath(folder, name);
        for (const std::string& above : Ancestors(path)) {
            const auto [parent, last] = SplitPath(above);
            if (server_.FindFile(parent, last) != nullptr && !(afterDeletions && deletedOnServer_.count(above) > 0))
                return true;
        }
        if (serverFolders_.empty())
            for (const scan::ListFolder& f : server_.Folders()) {
                serverFolders_.insert(f.name);
                for (std::string& above : Ancestors(f.name)) serverFolders_.insert(std::move(above));
            }
        if (serverFolders_.count(path) == 0) return false;
        if (!afterDeletions) return true;
        // A folder whose every file this comparison deleted is gone on the server too.
        const std::string below = path + scan::layout::kFoldernameSeparator;
        for (const scan::ListFolder& f : server_.Folders()) {
            if (f.name != path && f.name.compare(0, below.size(), below) != 0) continue;
            for (const scan::ListFile& file : server_.FilesOf(f))
                if (deletedOnServer_.count(ChildPath(f.name, file.name)) == 0) return true;
        }
        return false;
    }

    // A file this session found in step: its state is recorded, unless the record has it so.
    void RecordInStep(const std::string& folder, const scan::ListFile& local, const scan::ListFile& server) {
        if (!server.Time()) return;
        SyncedState state;
        if (local.stamp) {
            state.local = *local.stamp;
        } else {
            // A list read back from its file carries no stamp: the file system is asked.
            const auto path = LocalFilePath(c_.project.rootFolder, folder, local.name);
            const auto stamp = path ? StampOnDisc(*path, local.Time()->Value()) : std::nullopt;
            if (!stamp) return;
            state.local = *stamp;
        }
        state.serverTime = server.Time()->Value();
        state.serverSize = server.size.value_or(-1);
        state.recordedAt = c_.scannedAt;
        const SyncedState* now = record_.Find(folder, local.name);
        if (now != nullptr && now->local == state.local && now->serverTime == state.serverTime &&
            now->serverSize == state.serverSize && !Unsettled(*now))
            return;
        record_.Set(folder, local.name, state);
    }

    bool StartDownload(const scan::ListFolder& folder, const scan::ListFile& file, const scan::ListFile* scanned) {
        CountTransfer(file.size.value_or(0));
        arrivals_.push_back({folder.name, file.name, file.Time()->Value(), file.size.value_or(-1)});
        // Noted before it runs: a session cut off after the file arrived still knows it as the
        // server's, and a deletion of it elsewhere then reaches this side too.
        SyncRecord::Pending note{folder.name, file.name, {}, true};
        note.state.serverTime = file.Time()->Value();
        note.state.serverSize = file.size.value_or(-1);
        record_.AddPending(std::move(note));
        if (!Batched(c_, file.size.value_or(0))) FlushPendingTransfers(c_);  // batches flush before they run
        return Download(c_, folder.name, file.name, file.size.value_or(0),
                        static_cast<std::int64_t>(file.Time()->Value()), scanned);
    }

    // A file new here whose size and time are those of a file deleted here since it was in step:
    // perhaps that file, moved. The server is asked to move it when the passes are done.
    bool TakeAsOwnMove(const scan::ListFolder& folder, const scan::ListFile& file, const std::string& path) {
        if (!byRecord_ || !file.stamp || record_.Find(folder.name, file.name) != nullptr || !BatchedChanges(c_) ||
            ServerClash(folder.name, file.name, false))
            return false;
        if (!goneHere_) {
            goneHere_.emplace();
            for (std::size_t i = 0; i < serverDeletions_.size(); ++i) {
                const SyncedState* was = record_.Find(serverDeletions_[i].folder->name, serverDeletions_[i].file->name);
                if (was != nullptr && was->local.size == was->serverSize)
                    goneHere_->Add({was->local.size, static_cast<std::uint64_t>(was->local.modifiedNanos)}, i);
            }
        }
        const auto source = goneHere_->Take({file.stamp->size, static_cast<std::uint64_t>(file.stamp->modifiedNanos)});
        if (!source) return false;
        std::string digest = DigestOfFile(path);
        if (digest.empty()) return false;  // the deletion goes as one; the file is sent next time
        ++decisions;
        ++c_.counters.decisions;
        ownMoves_.push_back({*source, &folder, &file, std::move(digest)});
        return true;
    }

    // A file new on the server whose time and size are those of a local file the server no longer
    // holds and that is as it was when last in step: perhaps another PC moved that file.
    bool TakeAsOthersMove(const scan::ListFolder& folder, const scan::ListFile& file) {
        if (!byRecord_ || !file.size || record_.Find(folder.name, file.name) != nullptr || !BatchedChanges(c_))
            return false;
        if (!goneThere_) {
            goneThere_.emplace();
            for (const scan::ListFolder& f : local_.Folders())
                for (const scan::ListFile& l : local_.FilesOf(f)) {
                    if (server_.FindFile(f.name, l.name) != nullptr) continue;
                    const SyncedState* was = record_.Find(f.name, l.name);
                    if (was == nullptr || was->serverSize < 0 || ChangeOf(was, &l, nullptr).localChanged) continue;
                    goneThereFiles_.push_back({&f, &l});
                    goneThere_->Add({was->serverSize, was->serverTime}, goneThereFiles_.size() - 1);
                }
        }
        const auto source = goneThere_->Take({*file.size, file.Time()->Value()});
        if (!source) return false;
        ++decisions;
        ++c_.counters.decisions;
        othersMoves_.push_back({&folder, &file, goneThereFiles_[*source].folder, goneThereFiles_[*source].file, {}});
        return true;
    }

    // The record of a file that moved: the new name is in step with the server as the old one was.
    void RecordMove(const std::string& fromFolder, const std::string& fromName, const std::string& toFolder,
                    const scan::FileStamp& local, const scan::ListFile& toFile) {
        const SyncedState* was = record_.Find(fromFolder, fromName);
        if (was != nullptr) {
            SyncedState state = *was;
            state.local = local;
            state.recordedAt = c_.scannedAt;
            record_.Set(toFolder, toFile.name, state);
        }
        record_.Erase(fromFolder, fromName);
    }

    // Another PC's move, here: the local file takes the new name when it is still as scanned and
    // the Pass 2 deletion of it is still pending (which the rename then replaces).
    bool RenameLocally(const OthersMove& m) {
        auto pending = std::find_if(localDeletions_.begin(), localDeletions_.end(),
                                    [&](const PendingDeletion& d) { return d.file == m.localFile; });
        const auto from = LocalFilePath(c_.project.rootFolder, m.localFolder->name, m.localFile->name);
        const auto to = LocalFilePath(c_.project.rootFolder, m.folder->name, m.file->name);
        if (pending == localDeletions_.end() || !from || !to || !StillAsScanned(*from, m.localFile) ||
            !StillAsScanned(*to, nullptr) || LocalFileOnTheWay(m.folder->name) ||
            !MakeFolderPath(c_.project.rootFolder, m.folder->name) || !platform::RenameNoReplace(*from, *to))
            return false;
        localDeletions_.erase(pending);
        localTreeChanged = true;
        RemoveEmptyFolders(c_.project.rootFolder, m.localFolder->name);
        const auto stamp = StampOnDisc(*to, m.file->Time()->Value(), *m.file->size);
        record_.Erase(m.localFolder->name, m.localFile->name);
        if (stamp) {
            SyncedState state;
            state.local = *stamp;
            state.serverTime = m.file->Time()->Value();
            state.serverSize = *m.file->size;
            state.recordedAt = UnixSecondsNow();
            record_.Set(m.folder->name, m.file->name, state);
        }
        const std::string line = FormatText("%s '%s': %s\\%s -> %s\\%s",
                                            {Msg(c_, slot::kProject), c_.project.projectName, m.localFolder->name,
                                             m.localFile->name, m.folder->name, m.file->name});
        c_.sink.PostLogLine({line, LogLevel::Information});
        c_.sink.PostUserLogLine({line, LogLevel::Information});
        return true;
    }

    // A server file this side lacks, fetched as Pass 1 fetches one.
    bool FetchNew(const scan::ListFolder& folder, const scan::ListFile& file) {
        const auto path = PathOf(folder.name, file.name);
        if (!path || LocalFileOnTheWay(folder.name)) return false;
        if (!StillAsScanned(*path, nullptr)) {
            WarnChanged(folder.name, file.name);
            return false;
        }
        if (!MakeFolderPath(c_.project.rootFolder, folder.name)) return false;
        localTreeChanged = true;
        return StartDownload(folder, file, nullptr);
    }

    Stop DeletionStop() {
        if (c_.shutdown.IsSet()) return Stop::Shutdown;
        if (c_.project.paused.load()) return Stop::Paused;
        if (c_.slots.transferAbort.load()) return Stop::Abort;
        return c_.connection.session.connected.load() ? Stop::None : Stop::Disconnected;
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
        record_.Erase(folder.name, file.name);
        RemoveEmptyFolders(c_.project.rootFolder, folder.name);
        const std::string line = FormatText("%s '%s' - %s: %s\\%s",
                                            {Msg(c_, slot::kProject), c_.project.projectName,
                                             Msg(c_, slot::kDeletedLocalFile), folder.name, file.name});
        c_.sink.PostLogLine({line, LogLevel::Information});
        c_.sink.PostUserLogLine({line, LogLevel::Information});
        c_.project.filesDeleted.fetch_add(1);
        return true;
    }

    Stop FileStop() {
        KeepAliveOnMinute();
        if (c_.counters.transfers >= kTransferLimit) return Stop::Limit;
        if (c_.shutdown.IsSet()) return Stop::Shutdown;
        if (c_.project.paused.load()) return Stop::Paused;
        if (c_.slots.transferAbort.load()) return Stop::Abort;
        return Stop::None;
    }
    Stop FolderStop() {
        if (Stop s = FileStop(); s != Stop::None) return s;
        return c_.connection.session.connected.load() ? Stop::None : Stop::Disconnected;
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

    // The local version of a file to the server, with its length as it is now. A version whose
    // second is the one the server lists for the file, or the one it listed when the file was
    // last in step here (another client may still hold that entry as in step, after a deletion
    // it has not seen), would look unchanged to clients that compare whole seconds: it is sent a
    // second later instead. A record that describes another server says nothing of this one.
    // probe: the look at the file the decision has just taken, if any.
    bool SendLocal(const std::string& folder, const scan::ListFile& local, const std::string& path,
                   const scan::ListFile* server, const platform::SendProbe* probe = nullptr) {
        const std::int64_t length = probe != nullptr ? probe->length : LocalFileLength(path);
        const std::uint64_t version = local.Time()->Value();
        const SyncedState* recorded = c_.previousServerListVoid ? nullptr : record_.Find(folder, local.name);
        std::uint64_t sent = version;
        while ((server != nullptr && server->Time() && server->Time()->Value() == sent) ||
               (recorded != nullptr && recorded->serverTime == sent))
            sent += kListSecond;
        // Noted before it goes, so that a session cut off after the server took it still knows
        // the server's new version as its own.
        if (local.stamp && length == local.stamp->size) {
            SyncRecord::Pending note{folder, local.name, {}};
            note.state.local = *local.stamp;
            note.state.serverTime = sent;
            note.state.serverSize = length;
            note.state.recordedAt = c_.scannedAt;
            record_.AddPending(std::move(note));
            if (!Batched(c_, length)) FlushPendingTransfers(c_);  // batches flush before they run
        }
        CountTransfer(length);
        return Upload(c_, folder, local.name, length, static_cast<std::int64_t>(sent), static_cast<std::int64_t>(version),
                      probe != nullptr ? std::optional<bool>(probe->unreadable) : std::nullopt);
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
        facts.localVersion = VersionOf(scanned);
        facts.previousLocalVersion = VersionOf(FindIn(previousLocal_, folder.name, file.name));
        facts.previousServerVersion = VersionOf(FindIn(previousServer_, folder.name, file.name));
        facts.previousLocalLoaded = previousLocal_.has_value();
        facts.previousServerLoaded = previousServer_.has_value();
        if (byRecord_) facts.change = ChangeOf(record_.Find(folder.name, file.name), scanned, &file);
        if (scanned != nullptr) {
            facts.sameVersion = SameVersion(*scanned, file);
            // Of one second and not one version: the lengths differ.
            facts.sizesDiffer = facts.localVersion == facts.serverVersion && !facts.sameVersion;
        }
        // What stands at the path although the scan did not record it.
        std::optional<platform::FileStatus> unrecorded;
        if (scanned == nullptr) unrecorded = platform::StatusOf(*path);
        // Nothing at all stands at the path: the scan recorded nothing and nothing else is there.
        const bool absent = scanned == nullptr && !unrecorded;
        // A plain file made since the scan is as it is: the test before any replacement tells it.
        if (unrecorded && unrecorded->isRegular && unrecorded->size > 0) unrecorded.reset();
        if (unrecorded && unrecorded->isRegular && unrecorded->size == 0) {
            // This server cannot hold an empty file: the file stays, and it deletes nothing.
            Warn(EngineText::EmptyFileStays, folder.name, file.name);
            return true;
        }
        // Whether the file is in use matters only where something is to happen to it (the test
        // opens the file, which costs more than the rest of the decision).
        SyncAction action = DecideServerFile(facts);
        // An absent file is in nobody's use. One look serves the lock test and the upload.
        std::optional<platform::SendProbe> probe;
        if (action != SyncAction::Nothing && action != SyncAction::InStep && !unrecorded && !absent) {
            probe = platform::ProbeForSending(*path);
            facts.locked = probe->locked;
            if (facts.locked) action = DecideServerFile(facts);
        }
        if (action == SyncAction::DeleteOnServer && NoLongerIgnored(folder.name, file.name)) action = SyncAction::DownloadNew;
        const bool conflict = ChangedOnBothSides(facts, action);

        // One version on both sides is in step, also while the local file is in use: its folder
        // then needs no look again.
        if (scanned != nullptr && facts.sameVersion &&
            (action == SyncAction::Nothing || action == SyncAction::InStep || action == SyncAction::SkipLocked))
            RecordInStep(folder.name, *scanned, file);
        switch (action) {
        case SyncAction::Nothing:
        case SyncAction::InStep:
            return true;
        case SyncAction::SkipLocked:
            WarnLockedFile(c_, *path, folder.name, file.name);
            return true;
        case SyncAction::NoWriteAccess:
            Warn(slot::kNoWriteAccess, folder.name, file.name);
            return true;
        case SyncAction::Download:
        case SyncAction::DownloadNew:
            if (unrecorded) {
                // A folder (or link) of the file's name: the local side may give way once its
                // deletions are done.
                heldDownloads_.push_back({&folder, &file});
                return true;
            }
            // A file (or link) where one of its folders should be: it may be on its way to the
            // trash; nothing is ever written through a link.
            if (scanned == nullptr && LocalFileOnTheWay(folder.name)) {
                heldDownloads_.push_back({&folder, &file});
                return true;
            }
            if (scanned == nullptr && !conflict && TakeAsOthersMove(folder, file)) return true;
            // Only a local file that is still as the scan saw it (or still absent, as just seen) is
            // replaced.
            if (scanned == nullptr ? !absent : !StillAsScanned(*path, scanned)) {
                WarnChanged(folder.name, file.name);
                return true;
            }
            localTreeChanged = true;
            if (conflict) {
                auto copy = KeepLocalVersion(c_, folder.name, *scanned);
                if (!copy) return false;
                keptCopies_.push_back({folder.name, file.name, std::move(*copy)});
            }
            if (scanned == nullptr && !FolderMade(folder.name)) {
                Log(c_, LogLevel::Error,
                    FormatText("%s: %s\\%s", {Msg(c_, slot::kUnableToSetUpFolders), c_.project.rootFolder, folder.name}));
                return false;
            }
            return StartDownload(folder, file, scanned);
        case SyncAction::Upload:
            localTreeChanged = localTreeChanged || conflict;  // the server's version is kept beside it
            if (conflict && !KeepServerVersion(c_, folder.name, file)) return false;
            return SendLocal(folder.name, *scanned, *path, &file, probe ? &*probe : nullptr);
        case SyncAction::DeleteOnServer:
            serverDeletions_.push_back({&folder, &file});
            return true;
        case SyncAction::DeleteLocal:
            break;
        }
        return true;
    }

    // MakeFolderPath, once per folder of this comparison: a tree of small files would otherwise
    // look at every folder on the way again for each of its files.
    bool FolderMade(const std::string& folder) {
        if (madeFolders_.count(folder) > 0) return true;
        if (!MakeFolderPath(c_.project.rootFolder, folder)) return false;
        madeFolders_.insert(folder);
        return true;
    }

    // Whether a file (or anything but a folder) stands where a folder of the path should be.
    // A folder found clear is not looked at again in this comparison.
    bool LocalFileOnTheWay(const std::string& folder) {
        if (folder == scan::layout::kRootFolderName || clearFolders_.count(folder) > 0) return false;
        for (std::string& above : Ancestors(folder + scan::layout::kFoldernameSeparator)) {
            const auto path = LocalFolderPath(c_.project.rootFolder, above);
            const auto st = path ? platform::StatusOf(*path) : std::nullopt;
            if (st && !st->isFolder) return true;
        }
        clearFolders_.insert(folder);
        return false;
    }

    bool LocalFile(const scan::ListFolder& folder, const scan::ListFile& file) {
        const auto path = PathOf(folder.name, file.name);
        if (!path) return true;
        LocalFileFacts facts;
        facts.localVersion = VersionOf(&file);
        facts.writable = server_.IsFolderWritable(folder.name);
        facts.onServer = server_.FindFile(folder.name, file.name) != nullptr;
        facts.previousServerLoaded = previousServer_.has_value();
        facts.inPreviousServer = FindIn(previousServer_, folder.name, file.name) != nullptr;
        facts.previousLocalVersion = VersionOf(FindIn(previousLocal_, folder.name, file.name));
        if (byRecord_ && !facts.onServer) facts.change = ChangeOf(record_.Find(folder.name, file.name), &file, nullptr);
        SyncAction action = DecideLocalFile(facts);
        // One look serves the lock test and the upload.
        std::optional<platform::SendProbe> probe;
        if (action != SyncAction::Nothing) {
            probe = probeAhead_ ? probeAhead_->Take(*path) : platform::ProbeForSending(*path);
            facts.locked = probe->locked;
            if (facts.locked) action = DecideLocalFile(facts);
        }
        if (action == SyncAction::DeleteLocal && NoLongerIgnored(folder.name, file.name))
            action = facts.writable ? SyncAction::Upload : SyncAction::NoWriteAccess;

        switch (action) {
        case SyncAction::SkipLocked:
            WarnLockedFile(c_, *path, folder.name, file.name);
            return true;
        case SyncAction::NoWriteAccess:
            Warn(slot::kNoWriteAccess, folder.name, file.name);
            return true;
        case SyncAction::Upload:
            if (!facts.localVersion) return true;  // a scan entry without its time cannot be sent
            if (!facts.onServer && TakeAsOwnMove(folder, file, *path)) return true;
            // A server file on the way, or a server folder of its name: perhaps deleted there
            // by this very comparison.
            if (ServerClash(folder.name, file.name, false)) {
                heldUploads_.push_back({&folder, &file});
                return true;
            }
            return SendLocal(folder.name, file, *path, nullptr, probe ? &*probe : nullptr);
        case SyncAction::DeleteLocal:
            localDeletions_.push_back({&folder, &file});
            return true;
        case SyncAction::Nothing:
        case SyncAction::InStep:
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
    const scan::IgnoreRules* ignore_;  // this session's ignore patterns; null when none
    const std::shared_ptr<const scan::IgnoreRules> previousIgnore_;  // those of the last complete session
    int lastMinute_;
    const LocalTrash trash_;
    SyncRecord& record_;
    const bool byRecord_;  // the record decides (else the previous lists and the newer time)
    std::vector<OwnMove> ownMoves_;
    std::vector<OthersMove> othersMoves_;
    std::optional<MoveSources> goneHere_;   // pending server deletions, by the record's local size and time
    std::optional<MoveSources> goneThere_;  // local files the server no longer lists, by its size and time
    std::vector<PendingDeletion> goneThereFiles_;
    std::vector<PendingDeletion> serverDeletions_;
    std::vector<PendingDeletion> localDeletions_;
    std::vector<HeldDownload> heldDownloads_;
    std::vector<HeldUpload> heldUploads_;
    std::vector<Arrival> arrivals_;
    std::vector<KeptCopy> keptCopies_;
    std::unordered_set<std::string> deletedOnServer_;  // paths, backslashes
    std::unordered_set<std::string> serverFolders_;    // every server folder and those above it
    std::unordered_set<std::string> clearFolders_;     // local folder paths without a file on the way
    std::unordered_set<std::string> madeFolders_;      // folders made or found whole by FolderMade
    std::optional<ProbeAhead> probeAhead_;             // the second pass's looks, taken ahead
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
    if (server.TotalHash() == local.TotalHash() && context.foldersToCompare.Empty()) {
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
    // A root that holds ignored files is there, however empty its scan.
    if (local.FileCount() == 0 && context.localIgnored == 0 && previousLocal && previousLocal->FileCount() > 0 &&
        !(confirmed & guard::kEmptyRoot)) {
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

    LoadSyncRecord(context);
    SyncRecord& record = *context.record;
    // A project synced before the record existed starts from the lists of its last session.
    if (!context.recordInForce && record.Size() == 0 && previousLocal && previousServer &&
        !context.previousServerListVoid) {
        SeedFromPreviousLists(record, *previousLocal, *previousServer, local);
        context.recordInForce = true;
    }
    ResolvePendingTransfers(record, server, &local, context.scannedAt);

    Comparison comparison(context, server, local, previousServer, previousLocal);
    // A batched or waiting file that failed twice is a failed decision, found when its pass's
    // queues ran.
    // A pause while the queues ran left some of them unsent, which is no failure: the pass did not
    // come to its end.
    const auto queuesFailed = [&context](Stop s) {
        if (s != Stop::None) return s;
        if (context.project.paused.load()) return Stop::Paused;
        return context.counters.queuedFailures > 0 ? Stop::Failed : s;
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
        if (comparison.CarryOutMoves()) {
            WaitForIdleSlots(context);
            stop = queuesFailed(stop);
        }
        for (const auto side : {Comparison::Side::Server, Comparison::Side::Local}) {
            if (stop != Stop::None) break;
            if (!comparison.DeletionsAllowed(side, confirmedLarge, (heldBefore & guard::kLargeDeletion) != 0)) {
                held |= guard::kLargeDeletion;
                continue;
            }
            if (stop = comparison.CarryOutDeletions(side); stop != Stop::None) break;
        }
        context.project.heldDeletions.store(held);
        if (stop == Stop::None && comparison.CarryOutHeldTransfers()) {
            WaitForIdleSlots(context);
            stop = queuesFailed(stop);
        }
        // What neither side holds any more needs no record (looked for in the folders compared,
        // the only ones where a file can have gone from both sides unseen).
        record.EraseIf([&](std::string_view folder, std::string_view name) {
            return (local.FindFolder(folder) == nullptr || comparison.compared.count(std::string(folder)) > 0) &&
                   local.FindFile(folder, name) == nullptr && server.FindFile(folder, name) == nullptr;
        });
    } else {
        context.project.confirmedDeletions.fetch_or(confirmed);  // not used: kept for the next session
    }
    comparison.RecordArrivals();
    SaveSyncRecord(context);
    result.decisions = comparison.decisions;
    result.transfers = comparison.transfers;
    result.localTreeChanged = comparison.localTreeChanged;
    result.moreToDo = context.counters.transfers >= kTransferLimit;
    // A parallel transfer that could not log in may have set the flag after the last check.
    const bool aborted = stop == Stop::Abort || context.slots.transferAbort.load();
    result.mustStop = aborted || stop == Stop::Shutdown || stop == Stop::Disconnected || stop == Stop::Paused;
    result.paused = stop == Stop::Paused;
    result.deletionsHeld = held != 0;
    result.succeeded = stop != Stop::Failed && !aborted && held == 0;
    return result;
}

}  // namespace quillet::sync
