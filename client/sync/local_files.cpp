#include "client/sync/local_files.h"

#include "scan/list_time.h"
#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "platform/file.h"
#include "platform/file_system.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace quillet::sync {
namespace {

// Whether an entry keeps its folder from counting as empty.
bool KeepsFolder(const platform::FolderEntry& entry) {
    if (entry.kind != platform::EntryKind::File) return true;  // folders, links and the rest
    if (entry.size == 0) return true;
    const bool hidden = !entry.name.empty() && entry.name[0] == '.';
    const bool tilde = !entry.name.empty() && entry.name[0] == '~';
    return !hidden && !tilde;
}

bool CountsAsEmpty(const std::string& path) {
    const auto entries = platform::ListFolderEntries(path);
    if (!entries) return false;
    for (const auto& entry : *entries)
        if (KeepsFolder(entry)) return false;
    return true;
}

}  // namespace

std::optional<std::string> LocalFolderPath(const std::string& root, const std::string& foldername) {
    if (!scan::IsSafeFoldername(foldername)) return std::nullopt;
    if (foldername == scan::layout::kRootFolderName) return root;
    std::string path = root;
    for (char ch : foldername) {
        if (ch == scan::layout::kFoldernameSeparator) ch = platform::kPathSeparator;
        if (path.size() == root.size()) path += platform::kPathSeparator;
        path += ch;
    }
    return path;
}

std::optional<std::string> LocalFilePath(const std::string& root, const std::string& foldername,
                                         const std::string& filename) {
    if (!scan::IsSafeName(filename)) return std::nullopt;
    auto folder = LocalFolderPath(root, foldername);
    if (!folder) return std::nullopt;
    return *folder + platform::kPathSeparator + filename;
}

bool MakeFolderPath(const std::string& root, const std::string& foldername) {
    if (!scan::IsSafeFoldername(foldername)) return false;
    if (!platform::IsFolder(root)) return false;
    if (foldername == scan::layout::kRootFolderName) return true;
    std::string path = root;
    std::string_view rest(foldername);
    for (;;) {
        const std::size_t cut = rest.find(scan::layout::kFoldernameSeparator);
        path += platform::kPathSeparator;
        path += rest.substr(0, cut);
        // A symbolic link in the way is not followed: the scan never records one either.
        const auto status = platform::StatusOf(path);
        if (status && (status->isSymlink || !status->isFolder)) return false;
        if (!status && !platform::MakeFolder(path)) return false;
        if (cut == std::string_view::npos) return true;
        rest.remove_prefix(cut + 1);
    }
}

std::int64_t LocalFileLength(const std::string& path) { return platform::FileLength(path); }

bool StillAsScanned(const std::string& path, const std::optional<ScannedVersion>& scanned) {
    const auto status = platform::StatusOf(path);
    if (!scanned) return !status;
    if (!status || status->isFolder || status->isSymlink) return false;
    if (scan::ListTimeFromUnixNanos(status->modifiedUnixNanos).Value() != scanned->time) return false;
    return scanned->size < 0 || status->size == scanned->size;
}

bool StillAsScanned(const std::string& path, const scan::ListFile* scanned) {
    if (scanned == nullptr) return StillAsScanned(path, std::nullopt);
    const auto time = scanned->Time();
    if (!time) return false;
    return StillAsScanned(path, ScannedVersion{time->Value(), scanned->size.value_or(-1)});
}

bool DeleteLocalFile(const std::string& root, const std::string& foldername, const std::string& filename) {
    const auto path = LocalFilePath(root, foldername, filename);
    if (!path) return false;
    const bool removed = platform::RemoveFile(*path) || !platform::Exists(*path);
    RemoveEmptyFolders(root, foldername);
    return removed;
}

void RemoveEmptyFolders(const std::string& root, const std::string& foldername) {
    std::string folder = foldername;
    while (folder != scan::layout::kRootFolderName && !folder.empty()) {
        const auto folderPath = LocalFolderPath(root, folder);
        if (!folderPath || !CountsAsEmpty(*folderPath) || !platform::RemoveFolder(*folderPath)) break;
        const std::size_t cut = folder.rfind(scan::layout::kFoldernameSeparator);
        if (cut == std::string::npos) break;
        folder.resize(cut);
    }
}

bool SameBytes(const std::string& a, const std::string& b) {
    platform::File first, second;
    if (!first.Open(a, platform::FileMode::ReadShared) || !second.Open(b, platform::FileMode::ReadShared)) return false;
    constexpr std::size_t kPiece = 64 * 1024;
    std::vector<char> x(kPiece), y(kPiece);
    for (;;) {
        const std::int64_t n = first.Read(x.data(), kPiece);
        if (n < 0 || second.Read(y.data(), static_cast<std::size_t>(n)) != n) return false;
        if (n == 0) return second.Read(y.data(), 1) == 0;
        if (std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0) return false;
    }
}

}  // namespace quillet::sync
