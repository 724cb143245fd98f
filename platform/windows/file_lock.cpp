#include "platform/file_lock.h"

#include "platform/windows/win_text.h"

namespace quillet::platform {

FileLock::Attempt FileLock::TryTake(const std::string& path, Kind kind) {
    Attempt attempt;
    if (path.empty()) return attempt;
    const HANDLE h = ::CreateFileW(windows::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return attempt;
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!::LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        attempt.heldElsewhere = ::GetLastError() == ERROR_LOCK_VIOLATION;
        ::CloseHandle(h);
        return attempt;
    }
    attempt.lock.reset(new FileLock(reinterpret_cast<std::intptr_t>(h)));
    return attempt;
}

// The lock goes with the handle.
FileLock::~FileLock() { windows::CloseIfValid(reinterpret_cast<HANDLE>(fd_)); }

}  // namespace quillet::platform
