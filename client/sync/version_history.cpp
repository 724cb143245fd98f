#include "client/sync/version_history.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "protocol/server_trash.h"
#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "shared/md5.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace quillet::sync {
namespace {

namespace trash = protocol::trash;

bool NewerFirst(const HistoryEntry& a, const HistoryEntry& b) {
    return std::tie(b.modifiedUnixNanos, b.day, b.trashedSecond) < std::tie(a.modifiedUnixNanos, a.day, a.trashedSecond);
}

HistoryEntry FromServer(const trash::Entry& e) {
    HistoryEntry h;
    h.path = e.path;
    h.day = e.stored.substr(0, 10);
    h.trashedSecond = e.trashedSecond;
    h.size = e.size;
    h.modifiedUnixNanos = e.modifiedUnixNanos;
    h.digest = e.digest;
    h.serverStored = e.stored;
    return h;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool IsProjectPath(const std::string& path) {
    if (!IsPlainRelativePath(path)) return false;
    const auto parts = Components(path);
    return std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return scan::IsSafeName(p); });
}

// Whether no entry on the way from root to path (its last component aside) is a link or a file:
// a restore never writes through a link out of the project.
bool WayStaysInside(const std::string& root, const std::vector<std::string>& parts) {
    std::string at = root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        at += "/" + parts[i];
        const auto status = platform::StatusOf(at);
        if (!status) return true;  // the rest is made anew
        if (status->isSymlink || !status->isFolder) return false;
    }
    return true;
}

}  // namespace

std::vector<HistoryEntry> MergeVersions(std::vector<HistoryEntry> local, std::vector<HistoryEntry> server) {
    std::vector<HistoryEntry> all = std::move(local);
    all.insert(all.end(), std::make_move_iterator(server.begin()), std::make_move_iterator(server.end()));
    std::stable_sort(all.begin(), all.end(), NewerFirst);
    std::vector<HistoryEntry> merged;
    std::map<std::string, std::size_t> byDigest;
    for (HistoryEntry& e : all) {
        const auto [found, added] = byDigest.emplace(e.digest, merged.size());
        if (added) {
            merged.push_back(std::move(e));
            continue;
        }
        HistoryEntry& kept = merged[found->second];
        if (kept.localStored.empty()) kept.localStored = e.localStored;
        if (kept.serverStored.empty()) kept.serverStored = e.serverStored;
    }
    return merged;
}

VersionHistory::VersionHistory(const LocalTrash& trash, std::string projectRoot, std::string tempFolder,
                               protocol::ServerTrash* server)
    : trash_(trash), projectRoot_(std::move(projectRoot)), tempFolder_(std::move(tempFolder)), server_(server) {}

std::vector<HistoryEntry> VersionHistory::LocalVersions(const TrashIndex& index, const std::string& path) const {
    std::vector<HistoryEntry> out;
    for (const TrashVersion& v : index.VersionsOf(path)) {
        const std::string digest = CMD5().HashFile(trash_.Root() + "/" + v.stored);
        if (digest.empty()) continue;  // gone or unreadable meanwhile
        out.push_back({v.path, v.day, v.trashedSecond, v.size, v.modifiedUnixNanos, digest, v.stored, {}});
    }
    return out;
}

std::vector<HistoryEntry> VersionHistory::Versions(const std::string& path) {
    serverReached_ = false;
    if (!IsProjectPath(path)) return {};
    const TrashIndex index(trash_.Root().empty() ? std::vector<TrashFile>{}
                                                 : ReadTrashFiles(trash_.Root(), trash::kMostTrashFiles));
    std::vector<HistoryEntry> server;
    if (server_ != nullptr) {
        if (const auto listing = server_->List({trash::AskKind::Versions, path})) {
            serverReached_ = true;
            for (const trash::Entry& e : listing->entries)
                if (e.path == path) server.push_back(FromServer(e));
        } else {
            server_ = nullptr;  // out of step: this PC's trash alone from here on
        }
    }
    return MergeVersions(LocalVersions(index, path), std::move(server));
}

bool VersionHistory::StandsInProject(const std::string& path) const {
    const auto status = platform::StatusOf(projectRoot_ + "/" + path);
    return status && status->isRegular;
}

std::vector<DeletedEntry> VersionHistory::Deleted(const std::string& folder) { return Collect(folder, Which::Deleted); }

std::vector<DeletedEntry> VersionHistory::Files(const std::string& folder) { return Collect(folder, Which::All); }

std::vector<DeletedEntry> VersionHistory::Collect(const std::string& folder, Which which) {
    serverReached_ = false;
    if (!folder.empty() && !IsProjectPath(folder)) return {};
    const TrashIndex index(trash_.Root().empty() ? std::vector<TrashFile>{}
                                                 : ReadTrashFiles(trash_.Root(), trash::kMostTrashFiles));
    const auto stands = [this](const std::string& p) { return StandsInProject(p); };
    const auto skipped = [&](const std::string& p) { return which == Which::Deleted && stands(p); };
    std::map<std::string, DeletedEntry> byPath;
    for (const DeletedFile& d : index.DeletedBelow(folder, skipped)) {
        const std::vector<HistoryEntry> versions = LocalVersions(index, d.newest.path);
        if (!versions.empty()) byPath[d.newest.path] = {versions.front(), versions.size()};
    }
    if (server_ != nullptr) {
        const trash::AskKind kind = which == Which::Deleted ? trash::AskKind::Deleted : trash::AskKind::Below;
        if (const auto listing = server_->List({kind, folder})) {
            serverReached_ = true;
            for (const trash::Entry& e : listing->entries) {
                if (skipped(e.path)) continue;  // back on this PC already
                DeletedEntry& d = byPath[e.path];
                HistoryEntry fromServer = FromServer(e);
                if (d.versions == 0 || NewerFirst(fromServer, d.newest)) {
                    if (d.versions != 0 && d.newest.digest == fromServer.digest) fromServer.localStored = d.newest.localStored;
                    d.newest = std::move(fromServer);
                } else if (d.newest.digest == e.digest) {
                    d.newest.serverStored = e.stored;
                }
                // The two trashes share most versions: the larger count is the closer one.
                d.versions = std::max<std::size_t>(d.versions, e.versions);
            }
        } else {
            server_ = nullptr;
        }
    }
    std::vector<DeletedEntry> out;
    for (auto& [path, d] : byPath) {
        d.standing = stands(path);
        out.push_back(std::move(d));
    }
    return out;
}

bool VersionHistory::Fetch(const HistoryEntry& version, const std::string& into) {
    if (!version.localStored.empty() &&
        platform::CopyFile(trash_.Root() + "/" + version.localStored, into, platform::IfTargetExists::Fail)) {
        if (CMD5().HashFile(into) == version.digest) return true;
        (void)platform::RemoveFile(into);
    }
    if (version.serverStored.empty() || server_ == nullptr) return false;
    const auto fetched = server_->Fetch({version.serverStored, version.size, into});
    if (fetched == protocol::ServerTrash::Fetched::Broken) server_ = nullptr;
    return fetched == protocol::ServerTrash::Fetched::Whole;
}

RestoreResult VersionHistory::Restore(const HistoryEntry& version, const std::string& target, std::int64_t nowUnixNanos) {
    if (!IsProjectPath(target)) return RestoreResult::UnsafeTarget;
    const std::vector<std::string> parts = Components(target);
    if (!WayStaysInside(projectRoot_, parts)) return RestoreResult::UnsafeTarget;
    const std::string path = projectRoot_ + "/" + target;
    const auto standing = platform::StatusOf(path);
    if (standing && standing->isFolder) return RestoreResult::TargetIsFolder;
    if (standing && !standing->isRegular) return RestoreResult::UnsafeTarget;

    std::uint64_t draw = 0;
    platform::FillRandom(&draw, sizeof draw);
    const std::string temp = tempFolder_ + "/restore-" + std::to_string(draw) + ".part";
    if (!platform::MakeFolderPath(tempFolder_) || !Fetch(version, temp)) {
        (void)platform::RemoveFile(temp);
        return RestoreResult::NotFetched;
    }
    if (standing) {
        std::string foldername(scan::layout::kRootFolderName);
        if (parts.size() > 1) {
            foldername = parts[0];
            for (std::size_t i = 1; i + 1 < parts.size(); ++i) foldername += scan::layout::kFoldernameSeparator + parts[i];
        }
        if (!trash_.KeepCopy(path, foldername, parts.back())) {
            (void)platform::RemoveFile(temp);
            return RestoreResult::NotKept;
        }
    }
    const bool placed = platform::MakeFolderPath(platform::ParentFolder(path)) &&
                        platform::SetModifiedTime(temp, nowUnixNanos) && platform::RenameReplace(temp, path);
    if (!placed) {
        (void)platform::RemoveFile(temp);
        return RestoreResult::Failed;
    }
    return RestoreResult::Restored;
}

}  // namespace quillet::sync
