#include "shared/file_neu.h"

#include "platform/file_system.h"

namespace quillet {
namespace {

platform::FileMode ModeOf(CFileNeu::OpenFlags flags) {
    switch (flags) {
        case CFileNeu::OpenFlags::ReadShared: return platform::FileMode::ReadShared;
        case CFileNeu::OpenFlags::CreateWrite: return platform::FileMode::CreateWrite;
        case CFileNeu::OpenFlags::ReadWrite: return platform::FileMode::ReadWrite;
        case CFileNeu::OpenFlags::Append: return platform::FileMode::Append;
    }
    return platform::FileMode::ReadShared;
}

}  // namespace

bool CFileNeu::Open(const std::string& path, OpenFlags flags) {
    Close();
    open_ = file_.Open(path, ModeOf(flags));
    return open_;
}

void CFileNeu::Close() {
    file_.Close();
    open_ = false;
}

std::size_t CFileNeu::Read(void* buffer, std::size_t count) {
    if (!open_ || buffer == nullptr) return 0;
    std::int64_t n = file_.Read(buffer, count);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool CFileNeu::Write(const void* bytes, std::size_t count) {
    if (!open_) return false;
    if (count == 0) return true;
    return bytes != nullptr && file_.Write(bytes, count);
}

bool CFileNeu::WriteText(std::string_view text) { return Write(text.data(), text.size()); }

bool CFileNeu::WriteLine(std::string_view text) { return WriteText(text) && WriteText(lineEnd_); }

std::int64_t CFileNeu::GetLength() const { return open_ ? file_.Length() : -1; }

void CFileNeu::SeekToEnd() {
    if (open_) (void)file_.SeekToEnd();
}

bool CFileNeu::Flush() { return open_ && file_.Sync(); }

bool CFileNeu::FileExists(const std::string& path) { return platform::Exists(path); }

bool CFileNeu::PathExists(const std::string& path) { return platform::Exists(path); }

bool CFileNeu::CreateFolderPath(const std::string& path) {
    if (path.empty() || platform::Exists(path)) return true;
    (void)platform::MakeFolderPath(path);
    return true;
}

std::string CFileNeu::ParentFolder(const std::string& path) { return platform::ParentFolder(path); }

bool CFileNeu::IsFileLocked(const std::string& path) { return platform::IsLockedForWriting(path); }

std::int64_t CFileNeu::GetFileLength(const std::string& path) { return platform::FileLength(path); }

bool CFileNeu::CopyFileTo(const std::string& source, const std::string& target, CopyTarget how) {
    if (how == CopyTarget::DeleteFirst) {
        (void)DeleteFileAt(target);
        return platform::CopyFile(source, target, platform::IfTargetExists::Fail);
    }
    return platform::CopyFile(source, target, platform::IfTargetExists::Replace);
}

bool CFileNeu::MoveFileTo(const std::string& source, const std::string& target) {
    if (!platform::Exists(source)) return false;
    return platform::RenameNoReplace(source, target);
}

bool CFileNeu::DeleteFileAt(const std::string& path) {
    if (!platform::Exists(path)) return true;
    return platform::RemoveFile(path);
}

}  // namespace quillet
