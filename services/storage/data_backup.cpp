#include "services/storage/data_backup.h"

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "services/storage/project_paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace quillet::storage {
namespace {

struct Tally {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t skipped = 0;  // links and special files, which the server never makes
};

std::string SizeText(std::uint64_t bytes) {
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string Why() { return platform::SystemErrorText(platform::LastSystemError()); }

std::string FilesText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

bool Inside(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Copies a tree with its files' times and permissions; links are left out, never followed.
class TreeCopy {
public:
    explicit TreeCopy(const std::function<bool()>& interrupted) : interrupted_(interrupted) {}

    // "" when copied, else what failed ("interrupted" for a stop).
    std::string CopyOne(const std::string& from, const std::string& to, const platform::FileStatus& status, Tally& tally) {
        if (interrupted_ && interrupted_()) return kInterrupted;
        if (!platform::CopyFile(from, to, platform::IfTargetExists::Fail))
            return "cannot copy '" + from + "' to '" + to + "': " + Why();
        if (!platform::CopyPermissions(from, to) || !platform::SetModifiedTime(to, status.modifiedUnixNanos))
            return "cannot give '" + to + "' the time and permissions of '" + from + "': " + Why();
        ++tally.files;
        tally.bytes += static_cast<std::uint64_t>(status.size);
        return {};
    }

    std::string CopyFolder(const std::string& from, const std::string& to, Tally& tally,
                       const std::set<std::string>& leftOut = {}) {
        const auto entries = platform::ListFolderEntries(from);
        if (!entries) return "cannot read the folder '" + from + "': " + Why();
        if (!platform::MakeFolder(to)) return "cannot make the folder '" + to + "': " + Why();
        for (const platform::FolderEntry& e : *entries) {
            if (leftOut.count(e.name)) continue;
            const std::string source = from + "/" + e.name;
            const std::string target = to + "/" + e.name;
            std::string error;
            if (e.kind == platform::EntryKind::Folder) {
                error = CopyFolder(source, target, tally);
            } else if (e.kind == platform::EntryKind::File) {
                platform::FileStatus status;
                status.size = e.size;
                status.modifiedUnixNanos = e.modifiedUnixNanos;
                error = CopyOne(source, target, status, tally);
            } else {
                ++tally.skipped;
            }
            if (!error.empty()) return error;
        }
        // After its entries, which change a folder's time.
        if (const auto status = platform::StatusOf(from); status) {
            (void)platform::CopyPermissions(from, to);
            (void)platform::SetModifiedTime(to, status->modifiedUnixNanos);
        }
        return {};
    }

    static constexpr const char* kInterrupted = "interrupted";

private:
    const std::function<bool()>& interrupted_;
};

// Removes the lock however the backup ends.
class BackupLockFile {
public:
    explicit BackupLockFile(std::string path) : path_(std::move(path)) {}
    ~BackupLockFile() {
        if (made_) (void)platform::RemoveFile(path_);
    }
    BackupLockFile(const BackupLockFile&) = delete;
    BackupLockFile& operator=(const BackupLockFile&) = delete;

    // "" when made, else why not.
    std::string Make() {
        if (platform::Exists(path_))
            return "'" + path_ + "' exists: a backup is running already, or one ended without removing it "
                   "(then remove it, and the server accepts sessions again)";
        platform::File f;
        if (!f.Open(path_, platform::FileMode::CreateNew))
            return "cannot create '" + path_ + "': " + Why() + " (run the backup as the server's user)";
        made_ = true;
        const std::string text = "QuilletServer backup: no session begins while this file exists\n";
        (void)f.Write(text.data(), text.size());
        return {};
    }

private:
    const std::string path_;
    bool made_ = false;
};

// The folder for the copy: made here (0700: the configuration holds secrets), or an empty one.
std::string PrepareOut(const std::string& out, const std::string& data, bool& made) {
    if (Inside(out, data)) return "--out '" + out + "' lies inside the data folder '" + data + "'";
    if (Inside(data, out)) return "the data folder '" + data + "' lies inside --out '" + out + "'";
    made = false;
    if (platform::Exists(out)) {
        if (!platform::IsFolder(out)) return "'" + out + "' exists and is not a folder";
        const auto entries = platform::ListFolderEntries(out);
        if (!entries) return "cannot read the folder '" + out + "': " + Why();
        if (!entries->empty()) return "'" + out + "' is not empty: a backup goes into a new or empty folder";
    } else {
        if (!platform::MakeFolderPath(out)) return "cannot make the folder '" + out + "': " + Why();
        made = true;
    }
    if (!platform::SetPermissions(out, 0700)) return "cannot restrict access to '" + out + "': " + Why();
    return {};
}

void RemovePartialCopy(const std::string& out, bool made) {
    if (made) {
        (void)platform::RemoveTree(out);
        return;
    }
    for (const std::string& name : platform::ListFolder(out)) (void)platform::RemoveTree(out + "/" + name);
}

}  // namespace

BackupOutcome MakeBackup(const BackupRequest& request, std::ostream& progress, const std::function<bool()>& interrupted) {
    const std::string data = platform::AbsolutePath(request.dataFolder);
    const std::string out = platform::AbsolutePath(request.out);
    const DataPaths paths{data};
    if (!platform::IsFolder(data)) return {false, "the data folder '" + data + "' is not there"};
    bool made = false;
    if (std::string error = PrepareOut(out, data, made); !error.empty()) return {false, error};

    BackupLockFile lock(paths.BackupLock());
    if (std::string error = lock.Make(); !error.empty()) {
        RemovePartialCopy(out, made);
        return {false, error};
    }
    // The sessions that began before the lock end on their own; none begins after it.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(request.waitSeconds);
    platform::FileLock::Attempt quiet;
    bool told = false;
    for (;;) {
        quiet = platform::FileLock::TryTake(paths.SessionsLock(), platform::FileLock::Kind::Exclusive);
        if (quiet.lock) break;
        std::string error;
        if (!quiet.heldElsewhere) error = "cannot open '" + paths.SessionsLock() + "': " + Why();
        else if (interrupted && interrupted()) error = "interrupted while waiting for the sessions; nothing was copied";
        else if (std::chrono::steady_clock::now() >= deadline)
            error = "sessions still ran after " + std::to_string(request.waitSeconds) +
                    " s; nothing was copied (try again later, or give --wait more seconds)";
        if (!error.empty()) {
            RemovePartialCopy(out, made);
            return {false, error};
        }
        if (!told) progress << "new sessions are refused; waiting for the running ones to end (at most "
                            << request.waitSeconds << " s)" << std::endl;
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(request.pollMs));
    }

    // What only a running server needs stays behind: its locks and its temporary files.
    const std::set<std::string> leftOut = {"backup.lock", "sessions.lock", "tmp"};
    auto entries = platform::ListFolderEntries(data);
    if (entries)
        std::sort(entries->begin(), entries->end(),
                  [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    if (!entries) {
        RemovePartialCopy(out, made);
        return {false, "cannot read the data folder '" + data + "': " + Why()};
    }
    TreeCopy copy(interrupted);
    std::string report;
    Tally total;
    std::string error;
    for (const platform::FolderEntry& e : *entries) {
        if (leftOut.count(e.name)) continue;
        Tally tally;
        const std::string source = data + "/" + e.name;
        if (e.kind == platform::EntryKind::Folder) {
            error = copy.CopyFolder(source, out + "/" + e.name, tally);
            if (error.empty()) report += "  " + e.name + "/: " + FilesText(tally.files) + ", " + SizeText(tally.bytes) + "\n";
        } else if (e.kind == platform::EntryKind::File) {
            platform::FileStatus status;
            status.size = e.size;
            status.modifiedUnixNanos = e.modifiedUnixNanos;
            error = copy.CopyOne(source, out + "/" + e.name, status, tally);
            if (error.empty()) report += "  " + e.name + "\n";
        } else {
            ++tally.skipped;
        }
        total.files += tally.files;
        total.bytes += tally.bytes;
        total.skipped += tally.skipped;
        if (!error.empty()) break;
    }
    // A configuration kept elsewhere belongs to the backup too.
    const std::string config = request.configFile.empty() ? std::string() : platform::AbsolutePath(request.configFile);
    if (error.empty() && !config.empty() && !Inside(config, data)) {
        const std::string name = config.substr(config.rfind('/') + 1);
        Tally tally;
        if (const auto status = platform::StatusOf(config); !status || !status->isRegular)
            error = "cannot read the configuration '" + config + "'";
        else
            error = copy.CopyOne(config, out + "/" + name, *status, tally);
        if (error.empty()) report += "  " + name + " (the configuration, from '" + config + "')\n";
        total.files += tally.files;
        total.bytes += tally.bytes;
    }
    if (error.empty() && !platform::SyncFileSystem(out)) error = "cannot flush the copy in '" + out + "' to disc: " + Why();
    const auto held = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    if (!error.empty()) {
        RemovePartialCopy(out, made);
        if (error == TreeCopy::kInterrupted) error = "interrupted while copying";
        return {false, error + "; the partial copy was removed, the server accepts sessions again"};
    }
    std::string message = "backup of '" + data + "' written to '" + out + "' (new sessions were held for " +
                          std::to_string(held.count()) + " s):\n" + report + "in all " + FilesText(total.files) + ", " +
                          SizeText(total.bytes) + "; left out: backup.lock, sessions.lock, tmp/";
    if (total.skipped > 0) message += ", " + std::to_string(total.skipped) + " links or special files";
    return {true, message};
}

}  // namespace quillet::storage
