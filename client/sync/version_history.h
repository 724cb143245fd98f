#pragma once
// VersionHistory: the earlier versions of a project's files and its deleted files, from both
// trashes (this PC's BASE/Trash/PROJECT and, when the server offers it, the server's), and the
// restore of one of them. A restore is a new change of the project folder that syncs like any
// edit: the restored file gets the time of the restore, and a file that stands at the target
// is kept in the local trash first, so a restore never loses a version either.

#include "client/sync/local_trash.h"
#include "shared/trash_index.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::protocol {
class ServerTrash;
}

namespace quillet::sync {

// One version, found in one trash or both (the same bytes, by digest, are one version).
struct HistoryEntry {
    std::string path;  // in the project, '/'-separated
    std::string day;   // when it went to the trash (the later of both trashes' days)
    int trashedSecond = -1;
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;  // the version's own time
    std::string digest;
    std::string localStored;   // where it lies in this PC's trash; empty: not there
    std::string serverStored;  // where it lies in the server's; empty: not there
};

struct DeletedEntry {
    HistoryEntry newest;
    std::size_t versions = 0;  // versions in the trash that holds more of them
    bool standing = false;     // Files: the project folder holds the path (it has earlier versions)
};

enum class RestoreResult {
    Restored,
    UnsafeTarget,   // the target is no plain path inside the project
    TargetIsFolder, // a folder stands at the target
    NotKept,        // the file at the target could not be kept in the trash: nothing changed
    NotFetched,     // the version could not be had from either trash
    Failed,         // writing into the project folder failed
};

class VersionHistory {
public:
    // trash and server (null: this PC's trash only) must outlive the object. tempFolder holds
    // a version while it is fetched.
    VersionHistory(const LocalTrash& trash, std::string projectRoot, std::string tempFolder,
                   protocol::ServerTrash* server);

    // Every version of path, newest first. serverReached tells whether the server's trash was
    // read (false: the server does not offer it, or the look broke off).
    [[nodiscard]] std::vector<HistoryEntry> Versions(const std::string& path);
    // The files below folder ("" for the whole project) that stand no more in the project
    // folder, each with its newest version; ordered by path.
    [[nodiscard]] std::vector<DeletedEntry> Deleted(const std::string& folder);
    // Every file below folder that either trash holds, standing or deleted; ordered by path.
    [[nodiscard]] std::vector<DeletedEntry> Files(const std::string& folder);
    [[nodiscard]] bool ServerReached() const { return serverReached_; }

    // Puts version at target (a project path); nowUnixNanos becomes its time.
    [[nodiscard]] RestoreResult Restore(const HistoryEntry& version, const std::string& target,
                                        std::int64_t nowUnixNanos);

private:
    [[nodiscard]] std::vector<HistoryEntry> LocalVersions(const TrashIndex& index, const std::string& path) const;
    [[nodiscard]] bool StandsInProject(const std::string& path) const;
    enum class Which { Deleted, All };
    [[nodiscard]] std::vector<DeletedEntry> Collect(const std::string& folder, Which which);
    [[nodiscard]] bool Fetch(const HistoryEntry& version, const std::string& into);

    const LocalTrash& trash_;
    std::string projectRoot_;
    std::string tempFolder_;
    protocol::ServerTrash* server_;
    bool serverReached_ = false;
};

// Merges versions of one path from both trashes: newest first, one entry per digest (the newest
// time of the two, both places kept).
[[nodiscard]] std::vector<HistoryEntry> MergeVersions(std::vector<HistoryEntry> local, std::vector<HistoryEntry> server);

}  // namespace quillet::sync
