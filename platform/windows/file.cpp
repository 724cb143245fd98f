#include "platform/file.h"

#include "platform/windows/owner_only.h"
#include "platform/windows/win_text.h"

namespace quillet::platform {
namespace {

using windows::WidePath;

HANDLE Native(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

bool NoSpaceError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Every open lets other programs read, write, rename and delete, as a file on Linux allows: a
// file this program holds can be renamed over or moved to the trash. Only the lock test
// (IsLockedForWriting) asks for a share mode that keeps writers out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), noSpace_(other.noSpace_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        noSpace_ = other.noSpace_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, FileMode mode) {
    Close();
    noSpace_ = false;
    if (path.empty()) return false;
    DWORD access = 0;
    DWORD disposition = OPEN_EXISTING;
    std::unique_ptr<windows::OwnerOnlySecurity> security;
    switch (mode) {
        case FileMode::ReadShared: access = GENERIC_READ; break;
        case FileMode::CreateWrite: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
        case FileMode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
        // Append data only: every write lands at the end, as with O_APPEND.
        case FileMode::Append: access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE; disposition = OPEN_ALWAYS; break;
        case FileMode::CreateNew: access = GENERIC_WRITE; disposition = CREATE_NEW; break;
        case FileMode::CreatePrivate:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            security = windows::OwnerOnlySecurity::Create();
            if (!security) return false;  // never a secret under the folder's wider rights
            break;
    }
    HANDLE h = ::CreateFileW(WidePath(path).c_str(), access, kShareAll, security ? security->Attributes() : nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        noSpace_ = NoSpaceError(::GetLastError());
        return false;
    }
    // Only plain files are files here (not a console, a pipe or a device under that name).
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return false;
    }
    fd_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void File::Close() {
    if (fd_ >= 0) {
        ::CloseHandle(Native(fd_));
        fd_ = -1;
    }
}

std::int64_t File::Read(void* buffer, std::size_t count) {
    if (fd_ < 0) return -1;
    // ReadFile takes 32-bit counts; a short read is allowed by the contract.
    const DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!::ReadFile(Native(fd_), buffer, want, &got, nullptr)) return -1;
    return static_cast<std::int64_t>(got);
}

bool File::Write(const void* data, std::size_t count) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(Native(fd_), p, chunk, &written, nullptr) || written == 0) {
            noSpace_ = NoSpaceError(::GetLastError());
            return false;
        }
        p += written;
        count -= written;
    }
    return true;
}

std::int64_t File::Length() const {
    if (fd_ < 0) return -1;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Native(fd_), &size)) return -1;
    return size.QuadPart;
}

bool File::SeekToEnd() {
    LARGE_INTEGER zero{};
    return fd_ >= 0 && ::SetFilePointerEx(Native(fd_), zero, nullptr, FILE_END);
}

bool File::Seek(std::int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    return fd_ >= 0 && offset >= 0 && ::SetFilePointerEx(Native(fd_), to, nullptr, FILE_BEGIN);
}

bool File::Sync() {
    if (fd_ < 0) return false;
    if (::FlushFileBuffers(Native(fd_))) return true;
    noSpace_ = NoSpaceError(::GetLastError());
    return false;
}

// Windows has no call to start writing a range back without waiting; the final Sync writes it.
// No copy inside the system that keeps the file position semantics: the caller's buffer does it.
std::int64_t File::CopyFrom(File&, std::int64_t, std::size_t) { return -1; }

void File::StartWriteBack(std::int64_t, std::int64_t) {}

bool File::TryLockExclusive() {
    if (fd_ < 0) return false;
    // The whole range, as far as it could ever reach. Unlike flock this lock is mandatory: other
    // processes cannot read the locked bytes either, so it is taken only on files that serve as
    // locks.
    OVERLAPPED at{};
    return ::LockFileEx(Native(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at);
}

}  // namespace quillet::platform
