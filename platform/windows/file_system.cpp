#include "platform/file_system.h"

#include "platform/file.h"
#include "platform/random.h"
#include "platform/windows/owner_only.h"
#include "platform/windows/win_text.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace quillet::platform {
namespace {

using windows::UnixNanosFromUnits;
using windows::UnitsOf;
using windows::WidePath;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle of the entry itself (a link is opened as the link), for its attributes only.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { windows::CloseIfValid(h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[nodiscard]] bool Valid() const { return h != INVALID_HANDLE_VALUE; }
};

HANDLE OpenEntry(const std::string& path, DWORD access) {
    return ::CreateFileW(WidePath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Symbolic links and junctions are links; other reparse points (cloud placeholders,
// deduplicated files) are the files they stand for.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

enum class Replace { No, Yes };

// MoveFileExW cannot rename across volumes without copying straight under the target's name:
// the file is copied to a hidden name beside the target, given the source's time, flushed,
// renamed to the target and only then removed at the source.
bool MoveAcrossVolumes(const std::string& from, const std::string& to, Replace replace) {
    const auto status = StatusOf(from);
    if (!status || !status->isRegular) return false;
    if (replace == Replace::No && Exists(to)) return false;
    const std::size_t slash = to.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash);
    std::uint8_t r[8];
    FillRandom(r, sizeof r);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%02x%02x%02x%02x%02x%02x%02x%02x.moving", r[0], r[1], r[2], r[3], r[4],
                  r[5], r[6], r[7]);
    const std::string copy = folder + kPathSeparator + "." + to.substr(slash + 1) + suffix;
    bool ok = CopyFile(from, copy, IfTargetExists::Fail) && SetModifiedTime(copy, status->modifiedUnixNanos);
    if (ok) {
        File f;
        ok = f.Open(copy, FileMode::ReadWrite) && f.Sync();
    }
    ok = ok && ::MoveFileExW(WidePath(copy).c_str(), WidePath(to).c_str(),
                             replace == Replace::Yes ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!ok) {
        (void)::DeleteFileW(WidePath(copy).c_str());
        return false;
    }
    (void)RemoveFile(from);
    return true;
}

bool Move(const std::string& from, const std::string& to, Replace replace) {
    if (from.empty() || to.empty()) return false;
    const DWORD flags = (replace == Replace::Yes ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags)) return true;
    return ::GetLastError() == ERROR_NOT_SAME_DEVICE && MoveAcrossVolumes(from, to, replace);
}

EntryKind KindOf(DWORD attributes, DWORD reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(reparseTag)) return EntryKind::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    Handle entry(OpenEntry(path, FILE_READ_ATTRIBUTES));
    if (!entry.Valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandle(entry.h, &info) ||
        !::GetFileInformationByHandleEx(entry.h, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    if (!::GetFileInformationByHandleEx(entry.h, FileAttributeTagInfo, &tag, sizeof tag)) tag.ReparseTag = 0;
    const EntryKind kind = KindOf(info.dwFileAttributes, tag.ReparseTag);
    FileStatus s;
    s.isFolder = kind == EntryKind::Folder;
    s.isSymlink = kind == EntryKind::Link;
    s.isRegular = kind == EntryKind::File;
    s.size = s.isRegular ? static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                                     info.nFileSizeLow)
                         : 0;
    s.modifiedUnixNanos = UnixNanosFromUnits(UnitsOf(info.ftLastWriteTime));
    s.changedUnixNanos = UnixNanosFromUnits(basic.ChangeTime.QuadPart);
    s.fileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return s;
}

bool Exists(const std::string& path) {
    return !path.empty() && ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    const DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsAccessDenied(const std::string& folder) {
    if (folder.empty()) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((WidePath(folder) + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        ::FindClose(find);
        return false;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    if (::CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
    return ::GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path);
}

bool RemoveFile(const std::string& path) {
    const auto s = StatusOf(path);
    if (!s || s->isFolder) return false;
    const std::wstring w = WidePath(path);
    if (s->isSymlink && (::GetFileAttributesW(w.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ::RemoveDirectoryW(w.c_str());  // a link to a folder goes as a folder does
    if (::DeleteFileW(w.c_str())) return true;
    // On Linux the folder's rights decide; here the read-only attribute would keep the file.
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (::GetLastError() != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return false;
    return ::SetFileAttributesW(w.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) && ::DeleteFileW(w.c_str());
}

bool RemoveFolder(const std::string& path) { return !path.empty() && ::RemoveDirectoryW(WidePath(path).c_str()); }

bool RemoveTree(const std::string& path) {
    const auto s = StatusOf(path);
    if (!s) return false;
    if (!s->isFolder) return RemoveFile(path);
    bool ok = true;
    for (const auto& name : ListFolder(path)) ok = RemoveTree(path + kPathSeparator + name) && ok;
    return RemoveFolder(path) && ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to) { return Move(from, to, Replace::No); }

bool RenameReplace(const std::string& from, const std::string& to) { return Move(from, to, Replace::Yes); }

bool HardLink(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && ::CreateHardLinkW(WidePath(to).c_str(), WidePath(from).c_str(), nullptr);
}

bool IsLockedForWriting(const std::string& path) {
    if (path.empty()) return false;
    const std::wstring w = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return true;
    // Opened for writing while sharing reading only: refused with a sharing violation while
    // another program has the file open for writing (or keeps others from reading it), and with
    // access denied when this user may not write it. Opening changes nothing in the file.
    HANDLE h = ::CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_FILE_NOT_FOUND;
    ::CloseHandle(h);
    return false;
}

bool IsUnreadable(const std::string& path) {
    if (path.empty()) return false;
    HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

SendProbe ProbeForSending(const std::string& path) {
    // Each look opens the file in its own way (sharing decides the lock test here).
    return {IsLockedForWriting(path), IsUnreadable(path), FileLength(path)};
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileExW((WidePath(path) + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(windows::Utf8(name));
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

std::optional<std::vector<FolderEntry>> ListFolderEntries(const std::string& path) {
    if (path.empty()) return std::nullopt;
    Handle folder(::CreateFileW(WidePath(path).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.Valid()) return std::nullopt;
    // One call returns as many records as fit; each carries the times, the size and the file id,
    // so no entry needs a call of its own.
    std::vector<unsigned char> buffer(64 * 1024);
    std::vector<FolderEntry> entries;
    FILE_INFO_BY_HANDLE_CLASS which = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(folder.h, which, buffer.data(), static_cast<DWORD>(buffer.size()))) {
            if (::GetLastError() == ERROR_NO_MORE_FILES) break;
            return std::nullopt;
        }
        which = FileIdBothDirectoryInfo;
        std::size_t offset = 0;
        for (;;) {
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
            const std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                FolderEntry e;
                e.name = windows::Utf8(name);
                // With a reparse point the EA size field holds its tag.
                e.kind = KindOf(record->FileAttributes, record->EaSize);
                e.size = e.kind == EntryKind::File ? record->EndOfFile.QuadPart : 0;
                e.modifiedUnixNanos = UnixNanosFromUnits(record->LastWriteTime.QuadPart);
                e.changedUnixNanos = UnixNanosFromUnits(record->ChangeTime.QuadPart);
                e.fileId = static_cast<std::uint64_t>(record->FileId.QuadPart);
                entries.push_back(std::move(e));
            }
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
    }
    return entries;
}

bool SetModifiedTime(const std::string& path, std::int64_t unixNanos) {
    Handle entry(OpenEntry(path, FILE_WRITE_ATTRIBUTES));
    if (!entry.Valid()) return false;
    const std::int64_t units = windows::UnitsFromUnixNanos(unixNanos);
    if (units < 0) return false;  // before 1601: no file time holds it
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) & 0xFFFFFFFFu);
    written.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) >> 32);
    return ::SetFileTime(entry.h, nullptr, nullptr, &written);
}

bool SyncFolder(const std::string& path) {
    // NTFS writes its folder entries through its journal; flushing the folder's handle makes them
    // durable where the system lets a user do so.
    Handle folder(::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return folder.Valid() && ::FlushFileBuffers(folder.h);
}

bool SyncFileSystem(const std::string&) {
    // Flushing a whole volume needs an administrator. Nothing less would keep the promise, so the
    // callers are told no and flush each file and folder by itself.
    return false;
}

std::int64_t FreeSpace(const std::string& path) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(WidePath(path).c_str(), &available, nullptr, nullptr)) return -1;
    return static_cast<std::int64_t>(available.QuadPart);
}

std::string AbsolutePath(const std::string& path) {
    // GetFullPathNameW resolves "." and ".." by the text alone, without following links.
    std::wstring w = windows::Wide(path.empty() ? std::string(".") : path);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    full.resize(::GetFullPathNameW(w.c_str(), n, full.data(), nullptr));
    std::string out = windows::PortablePath(full);
    // "C:/a/" becomes "C:/a"; the root of a drive keeps its separator.
    while (out.size() > 3 && out.back() == kPathSeparator) out.pop_back();
    return out;
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::string t = n > 0 && n <= MAX_PATH ? windows::PortablePath(std::wstring_view(buffer, n)) : std::string(".");
    while (t.size() > 3 && t.back() == kPathSeparator) t.pop_back();
    return t;
}

std::string MakeTempFolder(const std::string& prefix) {
    auto security = windows::OwnerOnlySecurity::Create();
    if (!security) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint8_t r[6];
        FillRandom(r, sizeof r);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
        const std::string path = TempFolder() + kPathSeparator + prefix + suffix;
        if (::CreateDirectoryW(WidePath(path).c_str(), security->Attributes())) return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace quillet::platform
