#pragma once
// File-system queries and changes. Every function reports failure through its result and never
// throws. Paths are UTF-8 with "/" as the separator, which Windows takes as well (the Windows
// layer turns it into "\\" where a system call needs that).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {

inline constexpr char kPathSeparator = '/';

struct FileStatus {
    bool isFolder = false;
    bool isSymlink = false;
    bool isRegular = false;  // a plain file: not a folder, link, FIFO, socket or device
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;  // last write time
    std::int64_t changedUnixNanos = 0;   // last change of content or metadata (ctime)
    std::uint64_t fileId = 0;            // inode number: a file put in place by a rename gets another
};

// Status of the path itself (a symbolic link is reported as a link, not followed).
[[nodiscard]] std::optional<FileStatus> StatusOf(const std::string& path);
[[nodiscard]] bool Exists(const std::string& path);
[[nodiscard]] bool IsFolder(const std::string& path);
// true when the system refuses to list the folder for lack of permission.
[[nodiscard]] bool IsAccessDenied(const std::string& folder);
// Creates one folder; true when it was created or already is a folder.
[[nodiscard]] bool MakeFolder(const std::string& path);
// Creates every missing folder along the path; true when the path is a folder afterwards.
[[nodiscard]] bool MakeFolderPath(const std::string& path);
// The text before the last separator when that separator stands at index 1 or later (the root
// "/" is index 0); otherwise "".
[[nodiscard]] std::string ParentFolder(const std::string& path);
// The length of the file, opened for reading with full sharing; -1 when it cannot be opened.
[[nodiscard]] std::int64_t FileLength(const std::string& path);
// Removes a file (not a folder).
[[nodiscard]] bool RemoveFile(const std::string& path);
// Removes an empty folder.
[[nodiscard]] bool RemoveFolder(const std::string& path);
// Removes a folder and everything in it; symbolic links are removed, never followed.
[[nodiscard]] bool RemoveTree(const std::string& path);
// Renames; fails when the target exists. Atomic within one file system; a file moved to another
// file system is copied beside the target, synced and renamed to it there (the target name never
// shows a half-written file), then the source is removed.
[[nodiscard]] bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames, replacing a file at the target in one step; across file systems as RenameNoReplace.
[[nodiscard]] bool RenameReplace(const std::string& from, const std::string& to);
// Gives the file at from the second name to (same file system); fails when to exists.
[[nodiscard]] bool HardLink(const std::string& from, const std::string& to);
enum class IfTargetExists { Fail, Replace };
// Copies a file's bytes; a file at the target makes the copy fail, or is replaced.
[[nodiscard]] bool CopyFile(const std::string& from, const std::string& to, IfTargetExists existing);
// true when the file exists and another process holds it open for writing (where a read lease can
// tell: files this process's user owns), or it cannot be opened for writing with an exclusive lock
// (read-only files count as locked).
[[nodiscard]] bool IsLockedForWriting(const std::string& path);
// true when the file exists but this process may not open it for reading (its permissions, or
// the system's access rules, refuse it). Such a file also counts as locked above.
[[nodiscard]] bool IsUnreadable(const std::string& path);
// What a sender asks of a file before it queues it, from one open where it can: the answers of
// IsLockedForWriting, IsUnreadable and FileLength.
struct SendProbe {
    bool locked = false;
    bool unreadable = false;
    std::int64_t length = -1;
};
[[nodiscard]] SendProbe ProbeForSending(const std::string& path);
// Names in a folder, without "." and ".."; empty when it cannot be read.
[[nodiscard]] std::vector<std::string> ListFolder(const std::string& path);

enum class EntryKind { File, Folder, Link, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;  // last write time
    std::int64_t changedUnixNanos = 0;   // ctime, as in FileStatus
    std::uint64_t fileId = 0;            // inode number, as in FileStatus
};

// The entries of a folder (without "." and "..") with the status of each; links are reported as
// links, never followed, and an entry that vanishes while it is read is left out. Unlike
// ListFolder this tells an unreadable folder from an empty one: nullopt when the folder cannot be
// opened, read to its end, or an entry's status cannot be taken.
[[nodiscard]] std::optional<std::vector<FolderEntry>> ListFolderEntries(const std::string& path);
[[nodiscard]] bool SetModifiedTime(const std::string& path, std::int64_t unixNanos);
// Makes the entries of a folder (names made, renamed or removed in it) durable.
[[nodiscard]] bool SyncFolder(const std::string& path);
// Makes everything written to the file system that holds path durable, in one call: the data of
// many files and the folders they went into at the cost of one flush instead of one per file.
[[nodiscard]] bool SyncFileSystem(const std::string& path);
// Free bytes for an unprivileged user on the file system holding path; -1 on failure.
[[nodiscard]] std::int64_t FreeSpace(const std::string& path);
// path made absolute against the current folder, with "." and ".." components and repeated
// separators resolved lexically (links are not followed).
[[nodiscard]] std::string AbsolutePath(const std::string& path);
// A folder for temporary files of this user.
[[nodiscard]] std::string TempFolder();
// Creates a new folder, readable only by this user, under TempFolder() with a name that starts
// with prefix; its path, or "" on failure.
[[nodiscard]] std::string MakeTempFolder(const std::string& prefix);

}  // namespace quillet::platform
