#include "platform/file_system.h"

#include "platform/file.h"

// The parts of the file-system interface that are built from its other calls, alike on every
// system.

namespace quillet::platform {

bool MakeFolderPath(const std::string& path) {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    // Every prefix that ends before a separator, then the whole path; a leading "/" is no folder.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] == kPathSeparator && path[i - 1] != kPathSeparator) {
            const std::string prefix = path.substr(0, i);
            if (!Exists(prefix)) (void)MakeFolder(prefix);
        }
    }
    (void)MakeFolder(path);
    return IsFolder(path);
}

std::string ParentFolder(const std::string& path) {
    const auto last = path.rfind(kPathSeparator);
    if (last == std::string::npos || last < 1) return {};
    return path.substr(0, last);
}

std::int64_t FileLength(const std::string& path) {
    File file;
    if (!file.Open(path, FileMode::ReadShared)) return -1;
    return file.Length();
}

bool CopyFile(const std::string& from, const std::string& to, IfTargetExists existing) {
    File source;
    if (!source.Open(from, FileMode::ReadShared)) return false;
    File target;
    const FileMode mode = existing == IfTargetExists::Fail ? FileMode::CreateNew : FileMode::CreateWrite;
    if (!target.Open(to, mode)) return false;
    char buffer[65536];
    for (;;) {
        std::int64_t n = source.Read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!target.Write(buffer, static_cast<std::size_t>(n))) return false;
    }
}

}  // namespace quillet::platform
