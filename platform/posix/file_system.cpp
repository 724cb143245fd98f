#include "platform/file_system.h"

#include "platform/file.h"
#include "platform/random.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quillet::platform {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

enum class LeaseAnswer { OpenForWriting, NotOpenForWriting, Unknown };

// A read lease can be taken only on files the process owns (without CAP_LEASE) and on file
// systems that support leases; otherwise the answer is Unknown. fd: the file, opened read-only.
LeaseAnswer IsOpenForWriting(int fd) {
    // Another process that opens the file while the lease is held makes the kernel send the lease
    // holder SIGIO, whose default action ends the process. The lease is given back at once, so
    // the signal carries nothing this program waits for.
    static const bool ignored = [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGIO, &action, nullptr) == 0;
    }();
    if (!ignored) return LeaseAnswer::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        return LeaseAnswer::NotOpenForWriting;
    }
    return errno == EAGAIN ? LeaseAnswer::OpenForWriting : LeaseAnswer::Unknown;
}

enum class Replace { No, Yes };

// Syncs a folder, so that a rename into it survives a power cut.
void SyncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// rename() cannot cross file systems: the file is copied to a fresh hidden name in the target's
// folder, given the source's permissions and time, synced, renamed to the target there (which is
// atomic) and only then removed at the source. Plain files only; a folder stays where it is.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to, Replace replace) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (replace == Replace::No && Exists(to)) return false;
    const std::size_t slash = to.rfind(kPathSeparator);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    std::uint8_t r[8];
    FillRandom(r, sizeof r);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%02x%02x%02x%02x%02x%02x%02x%02x.moving", r[0], r[1], r[2], r[3], r[4],
                  r[5], r[6], r[7]);
    const std::string copy = folder + kPathSeparator + "." + to.substr(slash + 1) + suffix;
    bool ok = CopyFile(from, copy, IfTargetExists::Fail) && ::chmod(copy.c_str(), st.st_mode & 07777) == 0 &&
              SetModifiedTime(copy, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
    if (ok) {
        File f;
        ok = f.Open(copy, FileMode::ReadWrite) && f.Sync();
    }
    ok = ok && (replace == Replace::Yes
                    ? ::rename(copy.c_str(), to.c_str()) == 0
                    : ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0);
    if (!ok) {
        (void)::unlink(copy.c_str());
        errno = EXDEV;
        return false;
    }
    SyncFolder(folder);
    // The target is whole already; a source that cannot be removed is the lesser harm.
    (void)::unlink(from.c_str());
    return true;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    FileStatus s;
    s.isFolder = S_ISDIR(st.st_mode);
    s.isSymlink = S_ISLNK(st.st_mode);
    s.isRegular = S_ISREG(st.st_mode);
    s.size = st.st_size;
    s.modifiedUnixNanos =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedUnixNanos =
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    s.fileId = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAccessDenied(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), R_OK | X_OK) != 0 && errno == EACCES;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    return errno == EEXIST && IsFolder(path);
}

bool RemoveFile(const std::string& path) {
    auto s = StatusOf(path);
    if (!s || s->isFolder) return false;
    return ::unlink(path.c_str()) == 0;
}

bool RemoveFolder(const std::string& path) { return !path.empty() && ::rmdir(path.c_str()) == 0; }

bool RemoveTree(const std::string& path) {
    auto s = StatusOf(path);
    if (!s) return false;
    if (!s->isFolder) return ::unlink(path.c_str()) == 0;
    bool ok = true;
    for (const auto& name : ListFolder(path)) ok = RemoveTree(path + kPathSeparator + name) && ok;
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    // link + unlink would not work for folders; renameat2 with RENAME_NOREPLACE is atomic.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    return errno == EXDEV && MoveAcrossFileSystems(from, to, Replace::No);
}

bool RenameReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    return errno == EXDEV && MoveAcrossFileSystems(from, to, Replace::Yes);
}

bool HardLink(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && ::link(from.c_str(), to.c_str()) == 0;
}

bool IsLockedForWriting(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // Checked by the mode bits, not by open(): root may open a read-only file for writing.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // What would keep it from being opened for writing: permissions, a read-only file system, a
    // program running from it.
    if (::access(path.c_str(), W_OK) != 0) return true;
    // One read-only descriptor serves both tests (the comparison asks this of every file it
    // sends): programs on Linux rarely lock what they write, and a read lease is refused while
    // any process holds the file open for writing; flock does not depend on the open mode.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    const bool locked = IsOpenForWriting(fd) == LeaseAnswer::OpenForWriting || ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

bool IsUnreadable(const std::string& path) {
    if (path.empty()) return false;
    // O_NONBLOCK: a pipe or a device under the name must not hold the caller up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

SendProbe ProbeForSending(const std::string& path) {
    if (path.empty()) return {false, false, -1};
    // The comparison asks this of every file it sends: one descriptor answers the three looks.
    // A link, a refusal or a file gone takes the separate looks, which tell each case as ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return {IsLockedForWriting(path), IsUnreadable(path), FileLength(path)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {IsLockedForWriting(path), IsUnreadable(path), FileLength(path)};
    }
    SendProbe probe{false, false, static_cast<std::int64_t>(st.st_size)};
    // As IsLockedForWriting: the mode bits first (root may open a read-only file for writing),
    // then what else keeps it from being written, then a writer or a lock of another program.
    probe.locked = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0 ||
                   IsOpenForWriting(fd) == LeaseAnswer::OpenForWriting || ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return probe;
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::vector<FolderEntry>> ListFolderEntries(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return std::nullopt;
    const int dirFd = ::dirfd(dir.get());
    std::vector<FolderEntry> entries;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return std::nullopt;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Relative to the open folder: no path walk per entry, and no race with a renamed parent.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return std::nullopt;
        }
        FolderEntry e;
        e.name = std::move(name);
        e.kind = S_ISREG(st.st_mode)   ? EntryKind::File
                 : S_ISDIR(st.st_mode) ? EntryKind::Folder
                 : S_ISLNK(st.st_mode) ? EntryKind::Link
                                       : EntryKind::Other;
        e.size = st.st_size;
        e.modifiedUnixNanos =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        e.changedUnixNanos =
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
        e.fileId = static_cast<std::uint64_t>(st.st_ino);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool SyncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFileSystem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool SetModifiedTime(const std::string& path, std::int64_t unixNanos) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    std::int64_t sec = unixNanos / 1000000000LL;
    std::int64_t nsec = unixNanos % 1000000000LL;
    if (nsec < 0) {
        nsec += 1000000000LL;
        sec -= 1;
    }
    times[1].tv_sec = static_cast<time_t>(sec);
    times[1].tv_nsec = static_cast<long>(nsec);
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::int64_t FreeSpace(const std::string& path) {
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return -1;
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

std::string AbsolutePath(const std::string& path) {
    std::string full = path;
    if (path.empty() || path[0] != kPathSeparator) {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
        full = std::string(buffer) + kPathSeparator + path;
    }
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        const std::size_t end = std::min(full.find(kPathSeparator, i), full.size());
        const std::string part = full.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += kPathSeparator + p;
    return out.empty() ? std::string(1, kPathSeparator) : out;
}

std::string TempFolder() {
    const char* t = ::getenv("TMPDIR");
    return (t && *t) ? std::string(t) : std::string("/tmp");
}

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = TempFolder() + kPathSeparator + prefix + "XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace quillet::platform
